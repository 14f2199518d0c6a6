#pragma once

#include <QException>
#include <QString>

// A card-terminal exchange that produced no usable answer. Each kind has a
// locale key that tells the cashier what happened; none of them is ever a
// payment.
class TerminalError : public QException
{
public:
    enum class Kind {
        NotConfigured, // no terminal address in the settings
        Unreachable,   // nothing answers at the address
        Dropped,       // the connection closed before the answer
        Unreadable,    // an answer that does not parse, or lacks a field
        TimedOut,      // no answer within the time-out
        Busy,          // another exchange is still running
        InvalidAmount, // not a positive amount
        Cancelled,     // the exchange was abandoned on our side
    };

    explicit TerminalError(Kind kind) : _kind(kind) {}

    Kind kind() const { return _kind; }
    // Whether the command may have reached the terminal: then the card may
    // be charged though no answer was read.
    bool answerUnknown() const;
    // The locale key shown to the cashier ("cardTerminalTimeout", ...).
    QString messageKey() const;
    const char *what() const noexcept override { return "TerminalError"; }

    void raise() const override { throw *this; }
    TerminalError *clone() const override { return new TerminalError(*this); }

private:
    Kind _kind;
};
