#pragma once

#include <QDate>
#include <QDateTime>

// The time as the system sees it; tests substitute a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }

    static const Clock &system()
    {
        static const Clock c;
        return c;
    }
};
