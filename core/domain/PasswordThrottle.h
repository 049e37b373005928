#pragma once

#include "Prompter.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// Slows down the guessing of one name's password. After FreeTries wrong passwords in a row for a
// name, each further try for it is refused without being checked until a delay has passed; the delay
// starts at FirstDelaySeconds and doubles with every further wrong password, up to MaxDelaySeconds.
// Never a lock-out: the right password typed once the delay is over clears the count. The count is
// kept in memory for the program's run, so each workstation and each program counts its own tries;
// nothing is stored.
class PasswordThrottle {
public:
    static constexpr int FreeTries = 3;
    static constexpr int FirstDelaySeconds = 2;
    static constexpr int MaxDelaySeconds = 30;

    // The names counted: an operator by name, an employee by number.
    static QString operatorKey(const QString &name);
    static QString employeeKey(const QString &number);

    // The delay that follows `wrong` wrong passwords in a row; 0 within the free tries.
    static int delayAfter(int wrong);

    // Whole seconds (rounded up) before a try for `key` is checked again; 0 when it may be now.
    int secondsToWait(const QString &key, const QDateTime &now) const;
    // The refusal of a try made before its delay is over; nothing when the try may be checked.
    // `word` names the secret as the window does ("口令", "密码").
    std::optional<Prompter::Message> refusal(const QString &key, const QDateTime &now, const QString &word) const;
    // Counts a checked try.
    void record(const QString &key, const QDateTime &now, bool right);
    int wrongInARow(const QString &key) const;

    static Prompter::Message waitMessage(const QString &word, int wrong, int seconds);

private:
    struct Entry {
        int wrong = 0;
        QDateTime notBefore;
    };
    QHash<QString, Entry> m_entries;
};
