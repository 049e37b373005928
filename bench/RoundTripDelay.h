#pragma once

#include "Database.h"

#include <chrono>
#include <thread>

// A server further away than loopback: every statement waits the given time before it runs, as it
// would for its round trip over a LAN (a prepared statement is one round trip: bind, execute, sync).
// The statement cache makes a statement after its first use one round trip, so the delay is per
// statement; Database::roundTrips() tells the first uses apart.
class RoundTripDelay {
public:
    RoundTripDelay(Database &db, std::chrono::microseconds delay) : m_db(db)
    {
        m_db.setStatementObserver([delay](const QString &) { std::this_thread::sleep_for(delay); });
    }
    ~RoundTripDelay() { m_db.setStatementObserver({}); }
    RoundTripDelay(const RoundTripDelay &) = delete;
    RoundTripDelay &operator=(const RoundTripDelay &) = delete;

private:
    Database &m_db;
};
