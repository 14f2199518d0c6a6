#pragma once

#include <QDate>
#include <QDateTime>

// Where the program reads the time. Everything that dates a sale, a list or
// a form asks the session's clock, so a test can put the program at any
// moment (a second before midnight, another time zone's evening).
class Clock
{
public:
    virtual ~Clock() = default;
    // Local time.
    virtual QDateTime now() const = 0;
    QDateTime nowUtc() const { return now().toUTC(); }
    QDate today() const { return now().date(); }
};

// The machine's clock.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
