#pragma once

#include "Errors.h"

#include <chrono>
#include <random>
#include <thread>
#include <type_traits>
#include <utility>

class Database;

// One command's writes, wholly done or not at all. Commits only when told to; the destructor rolls
// back whatever was not committed. Nested guards become savepoints of the outer transaction.
//
// How two workstations stay out of each other's way: on SQLite, BEGIN IMMEDIATE lets one writer in at
// a time. On PostgreSQL every outermost transaction runs SERIALIZABLE, so a command whose reads another
// workstation's committed change has made stale fails (a serialization failure or a deadlock) instead
// of writing a value computed from them; runCommand() then runs the whole command again on fresh data.
// So every command that reads and then writes shared state runs through runCommand(), and keeps
// whatever it shows or prints outside the function it passes.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    bool isOutermost() const { return m_level == 1; }

private:
    void rollback() noexcept;
    // The link died while COMMIT was under way: asks the server how the transaction ended. Returns
    // when it was committed; throws `lost` when it was not, or a DbError saying the outcome is unknown.
    void settleLostCommit(const DbError &lost);
    Database &m_db;
    int m_level = 0;
    bool m_open = false;
    qint64 m_serverId = 0; // PostgreSQL: the outermost transaction's id
};

// The command could not learn whether its commit was stored: the link died with the answer on its way.
extern const QString UnknownOutcomeText;

// Another session held a row the command needed for longer than the connection's lock wait.
bool isLockTimeout(const DbError &error);

// How long a command goes on trying again after lock waits: a row held by a session whose link
// died is freed by the server within the link timeout.
std::chrono::milliseconds lockWaitBudget(const Database &db);

// A write of PostgreSQL's that lost to a concurrent one and may simply be tried again.
bool isSerializationFailure(const DbError &error);

// Attempts of one command before runCommand() gives up and says so.
inline constexpr int CommandAttempts = 20;

// Raised when a command lost to other workstations every time it was tried.
DbError busyError(const DbError &last);

int transactionDepth(const Database &db);

// Runs `command(Transaction &)` in a transaction of its own; the command commits when it is done.
// Inside another transaction it runs once in a savepoint and a conflict goes to the outer command.
template <typename Command>
auto runCommand(Database &db, Command &&command) -> std::invoke_result_t<Command &, Transaction &>
{
    if (transactionDepth(db) > 0) {
        Transaction tx(db);
        return command(tx);
    }
    thread_local std::minstd_rand jitter{std::random_device{}()};
    const auto started = std::chrono::steady_clock::now();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            return command(tx);
        } catch (const DbError &e) {
            if (isLockTimeout(e)) {
                // The wait for the lock was the pause; the holder may be a session the server is ending.
                if (std::chrono::steady_clock::now() - started >= lockWaitBudget(db))
                    throw busyError(e);
                --attempt;
                continue;
            }
            if (!isSerializationFailure(e))
                throw;
            if (attempt >= CommandAttempts)
                throw busyError(e);
        }
        // The other writer usually finishes within milliseconds; spread the retries apart.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % (1000u * unsigned(attempt))));
    }
}
