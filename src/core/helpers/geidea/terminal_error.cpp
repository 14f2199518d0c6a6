/*
 * Sorts the kinds of failed exchange in two ways: by the text key to show, and by whether the card
 * may have been charged. Both switches name every kind and have no default, so a compiler can warn
 * when a new one is left out.
 */
#include "core/helpers/geidea/terminal_error.h"

QString TerminalError::messageKey() const
{
    switch (_kind) {
    case Kind::NotConfigured: return QStringLiteral("cardTerminalNotConfigured");
    case Kind::Unreachable: return QStringLiteral("cardTerminalUnreachable");
    case Kind::Dropped: return QStringLiteral("cardTerminalDropped");
    case Kind::Unreadable: return QStringLiteral("cardTerminalUnreadable");
    case Kind::TimedOut: return QStringLiteral("cardTerminalTimeout");
    case Kind::Busy: return QStringLiteral("cardTerminalBusy");
    case Kind::InvalidAmount: return QStringLiteral("cardTerminalInvalidAmount");
    case Kind::Cancelled: return QStringLiteral("cardTerminalCancelled");
    }
    return QStringLiteral("cardTerminalUnreadable");
}

bool TerminalError::answerUnknown() const
{
    switch (_kind) {
    case Kind::Dropped:
    case Kind::Unreadable:
    case Kind::TimedOut:
    case Kind::Cancelled:
        return true;
    case Kind::NotConfigured:
    case Kind::Unreachable:
    case Kind::Busy:
    case Kind::InvalidAmount:
        return false;
    }
    // A value outside the enumeration counts as a possible charge, the cautious answer.
    return true;
}
