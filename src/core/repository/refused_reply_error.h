#pragma once

#include <QException>
#include <QString>

// A load that the back office answered with an error status (300 or more).
// Its text is the message key "thereWasAnError", which the screens show.
class RefusedReplyError : public QException
{
public:
    explicit RefusedReplyError(int status) : _status(status) {}

    int status() const { return _status; }
    QString toString() const { return QStringLiteral("thereWasAnError"); }
    const char *what() const noexcept override { return "thereWasAnError"; }

    void raise() const override { throw *this; }
    RefusedReplyError *clone() const override { return new RefusedReplyError(*this); }

private:
    int _status;
};
