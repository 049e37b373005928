/*
 * Runs two database commands against each other. The first runs on the fixture's connection in
 * this thread, the second in a Worker thread on its own connection. Race lets the second in at a
 * chosen statement of the first, detected through the statement observer. raceAtEveryStatement
 * repeats that at every statement, and concurrentRounds starts both commands together behind a
 * barrier. Errors from both sides are carried back here and rethrown, the second's first.
 */
#include "Race.h"

#include "DbFixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <barrier>
#include <exception>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitLimitMs = 15000;

// A connection opened and used in one thread of its own, as QtSql requires.
class Worker {
public:
    Worker(const ConnectionParams &params, Race::Command command, std::function<void()> startGate = {})
        : m_thread([this, params, command = std::move(command), gate = std::move(startGate)] {
              // This tells the catch block whether the gate was already passed, so a worker that
              // fails to open still arrives at the gate exactly once and the barrier in
              // concurrentRounds does not hang.
              bool gatePassed = false;
              try {
                  Database db;
                  db.open(params);
                  if (db.engine() == Engine::PostgreSQL)
                      m_pid = db.scalar(u"select pg_backend_pid()"_s).toLongLong();
                  m_ready = true;
                  gatePassed = true;
                  if (gate)
                      gate();
                  command(db);
              } catch (...) {
                  m_error = std::current_exception();
                  // The other side waits at the gate whether or not this one got there.
                  if (!gatePassed && gate)
                      gate();
              }
              // ready is also set after a failure, so a wait on ready() ends even when the
              // connection never opened.
              m_ready = true;
              m_done = true;
          })
    {
    }
    ~Worker() { join(); }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool done() const { return m_done; }
    bool ready() const { return m_ready; }
    qint64 pid() const { return m_pid; }
    // Joins first, so the error is read only after the thread has stopped. The error is then
    // cleared so a second call does not throw again.
    void rethrow()
    {
        join();
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_ready{false};
    std::atomic<qint64> m_pid{0};
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace

Race::Race(DbFixture &fx) : m_fx(fx)
{
    if (fx.engine() == Engine::PostgreSQL)
        m_monitor.open(fx.params());
}

Race::~Race() = default;

QStringList Race::statementTextsOf(Database &db, const Command &first)
{
    QStringList texts;
    db.setStatementObserver([&](const QString &sql) { texts << sql; });
    try {
        first(db);
    } catch (...) {
        db.setStatementObserver({});
        throw;
    }
    db.setStatementObserver({});
    return texts;
}

void Race::run(const Command &first, const Command &second, qint64 at)
{
    Database &db = m_fx.db();
    std::unique_ptr<Worker> worker;
    const qint64 start = db.statementCount();
    bool fired = false;
    auto letSecondIn = [&] {
        fired = true;
        worker = std::make_unique<Worker>(m_fx.params(), second);
        QElapsedTimer t;
        t.start();
        while (!worker->ready())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // On SQLite with no transaction open, the second command can run to its end, so it is
        // joined and finishes before `first` goes on.
        if (db.engine() == Engine::SQLite) {
            // Inside a transaction this connection holds the write lock: the other one can only wait.
            if (db.transactionDepth() > 0)
                return;
            worker->join();
            return;
        }
        const qint64 pid = worker->pid();
        // On PostgreSQL, waits until the worker is blocked on a lock, finishes, or 15 s pass, so
        // `first` resumes with the second already in contention.
        while (!worker->done()) {
            if (pid > 0) {
                const QVariant wait
                    = m_monitor.scalar(u"select wait_event_type from pg_stat_activity where pid = ?"_s, {pid});
                if (wait.toString() == u"Lock"_s)
                    return;
            }
            if (t.elapsed() > WaitLimitMs)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    };
    // With at = 1, the second is let in at the first observed statement. An `at` past the
    // statements `first` runs is never reached here, so the second starts after `first` returns.
    db.setStatementObserver([&](const QString &) {
        if (!fired && db.statementCount() - start >= at)
            letSecondIn();
    });
    std::exception_ptr firstError;
    try {
        first(db);
    } catch (...) {
        firstError = std::current_exception();
    }
    db.setStatementObserver({});
    // This also covers a `first` that threw before reaching `at`, so a worker always exists for
    // rethrow.
    if (!fired)
        letSecondIn();
    worker->rethrow();
    if (firstError)
        std::rethrow_exception(firstError);
}

void raceAtEveryStatement(DbFixture &fx, const std::function<void()> &prepare, const Race::Command &first,
                          const Race::Command &second, const std::function<void(qint64 at)> &check,
                          const RacePoints &only)
{
    prepare();
    const QStringList statements = Race::statementTextsOf(fx.db(), first);
    const qint64 count = statements.size();
    QVERIFY(count > 0);
    Race race(fx);
    // at = count + 1 runs the second after all of `first`. `only` can skip any earlier point, but
    // never this one.
    for (qint64 at = 1; at <= count + 1; ++at) {
        if (only && at <= count && !only(statements, at - 1))
            continue;
        prepare();
        race.run(first, second, at);
        check(at);
        if (QTest::currentTestFailed()) {
            qWarning("the race failed with the other workstation let in before statement %lld of %lld", at, count);
            return;
        }
    }
}

void concurrentRounds(DbFixture &fx, int rounds, const std::function<void()> &prepare, const Race::Command &first,
                      const Race::Command &second, const std::function<void(int round)> &check)
{
    Database &db = fx.db();
    for (int round = 1; round <= rounds; ++round) {
        prepare();
        // Both threads pass only once the worker has opened its connection and this thread
        // arrives, so the commands start together in no set order.
        std::barrier sync(2);
        Worker worker(fx.params(), second, [&] { sync.arrive_and_wait(); });
        sync.arrive_and_wait();
        std::exception_ptr firstError;
        try {
            first(db);
        } catch (...) {
            firstError = std::current_exception();
        }
        worker.rethrow();
        if (firstError)
            std::rethrow_exception(firstError);
        check(round);
        if (QTest::currentTestFailed()) {
            qWarning("concurrent round %d failed", round);
            return;
        }
    }
}
