#pragma once

#include "Database.h"

#include <chrono>
#include <functional>
#include <thread>

// A server further away than loopback: every statement waits the given time before it runs, as it
// would for its round trip over a LAN (a prepared statement is one round trip: bind, execute, sync).
// The statement cache makes a statement after its first use one round trip, so the delay is per
// statement; Database::roundTrips() tells the first uses apart.
class RoundTripDelay {
public:
    RoundTripDelay(Database &db, std::chrono::microseconds delay) : m_db(db)
    {
        m_db.setStatementObserver([wait = waiter(delay)](const QString &) { wait(); });
    }
    // The wait itself, for statements that do not go through a Database (the bare forms).
    static std::function<void()> waiter(std::chrono::microseconds delay)
    {
        // A sleep overshoots by a tenth of a millisecond or more: sleep most of it, then wait out the
        // rest on the clock, so that each round trip costs the delay and not more.
        return [delay] {
            const auto until = std::chrono::steady_clock::now() + delay;
            if (delay > std::chrono::microseconds(300))
                std::this_thread::sleep_for(delay - std::chrono::microseconds(200));
            while (std::chrono::steady_clock::now() < until) { }
        };
    }
    ~RoundTripDelay() { m_db.setStatementObserver({}); }
    RoundTripDelay(const RoundTripDelay &) = delete;
    RoundTripDelay &operator=(const RoundTripDelay &) = delete;

private:
    Database &m_db;
};
