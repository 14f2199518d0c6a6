#pragma once

#include "core/session/session.h"

// A clock a test sets and moves by hand. Installed on the given session
// while it lives; the session reads the machine's clock again after.
class ManualClock final : public Clock
{
public:
    ManualClock(QDateTime at, Session &session) : _at(std::move(at)), _session(session)
    {
        _session.setClock(this);
    }
    ~ManualClock() override { _session.setClock(nullptr); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    QDateTime now() const override { return _at; }
    void set(QDateTime at) { _at = std::move(at); }
    void advance(qint64 ms) { _at = _at.addMSecs(ms); }

private:
    QDateTime _at;
    Session &_session;
};
