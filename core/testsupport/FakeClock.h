#pragma once

#include "Clock.h"

// A clock that shows the time the test sets.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime at = QDateTime(QDate(2026, 12, 16), QTime(12, 0))) : m_now(std::move(at)) { }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &at) { m_now = at; }
    void setDate(const QDate &d) { m_now.setDate(d); }

private:
    QDateTime m_now;
};
