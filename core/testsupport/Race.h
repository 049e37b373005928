#pragma once

#include "Database.h"

#include <QStringList>

#include <functional>
#include <mutex>

class DbFixture;

// Two workstations on one database. `first` runs on the fixture's connection; right before its
// statement number `at` (1: its first statement), `second` runs on a connection of its own in another
// thread, and `first` goes on once `second` has finished or is waiting for a lock that `first` holds.
// Both are then run to their end. An exception of `second` is rethrown after both have ended.
class Race {
public:
    using Command = std::function<void(Database &)>;
    explicit Race(DbFixture &fx);
    ~Race();

    void run(const Command &first, const Command &second, qint64 at);

    // The statements `first` runs when it is alone.
    static QStringList statementTextsOf(Database &db, const Command &first);

private:
    DbFixture &m_fx;
    Database m_monitor; // watches the other connection's waits on PostgreSQL
};

// Races `first` against `second` once before each of `first`'s statements and once after its last:
// `prepare` sets the data up before every round (and before the lone run that counts the statements),
// `check` asserts the rows after it and gets the round. Stops at the first failed round.
// `only`, when given, picks the statements to race before: it gets the statements `first` ran alone
// and the index of one of them (the race after the last statement always runs). For long sequences
// whose rounds are costly.
using RacePoints = std::function<bool(const QStringList &statements, qsizetype index)>;
void raceAtEveryStatement(DbFixture &fx, const std::function<void()> &prepare, const Race::Command &first,
                          const Race::Command &second, const std::function<void(qint64 at)> &check,
                          const RacePoints &only = {});

// `rounds` rounds of `first` and `second` started at the same moment on two connections, `prepare`
// before and `check` after each round. Stops at the first failed round.
void concurrentRounds(DbFixture &fx, int rounds, const std::function<void()> &prepare, const Race::Command &first,
                      const Race::Command &second, const std::function<void(int round)> &check);

// What the two workstations were told, collected from both threads; `take` gives them sorted, so that
// a check does not depend on which one finished first.
class RaceTexts {
public:
    void add(const QString &text)
    {
        std::scoped_lock lock(m_mutex);
        m_texts << text;
    }
    QStringList take()
    {
        std::scoped_lock lock(m_mutex);
        QStringList out = std::exchange(m_texts, {});
        out.sort();
        return out;
    }

private:
    std::mutex m_mutex;
    QStringList m_texts;
};
