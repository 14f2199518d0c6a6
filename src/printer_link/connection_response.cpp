/*
 * Turns a response's integer code into its fixed English text; any int can be held, so the switch
 * needs its default.
 */
#include "printer_link/connection_response.h"

QString ConnectionResponse::msg() const
{
    switch (_code) {
    case success: return QStringLiteral("Success");
    case timeout: return QStringLiteral("Error. Printer connection timeout");
    case printerNotSelected: return QStringLiteral("Error. Printer not selected");
    case ticketEmpty: return QStringLiteral("Error. Ticket is empty");
    case printInProgress: return QStringLiteral("Error. Another print in progress");
    case scanInProgress: return QStringLiteral("Error. Printer scanning in progress");
    case printerNotConnected: return QStringLiteral("Error. Printer not connected");
    case unsupported: return QStringLiteral("Unsupport platform");
    case printerNotWritable: return QStringLiteral("Printer not writable");
    // unknown (8) has no case of its own and lands here, as does a value outside the enum such as
    // 0.
    default: return QStringLiteral("Unknown error");
    }
}
