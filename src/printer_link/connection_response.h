#pragma once

#include <QString>

// The result of a printer operation: one integer code with a fixed English
// text that print jobs show to the cashier. Printer managers answer one of
// these instead of throwing.
class ConnectionResponse
{
public:
    enum Code : int {
        success = 1,
        timeout = 2,
        printerNotSelected = 3,
        ticketEmpty = 4,
        printInProgress = 5,
        scanInProgress = 6,
        printerNotConnected = 7,
        unknown = 8,
        unsupported = 9,
        printerNotWritable = 10,
    };

    constexpr ConnectionResponse(int code = unknown) : _code(code) {}

    constexpr int code() const { return _code; }
    constexpr bool isSuccess() const { return _code == success; }
    // The text shown for the code; "Unknown error" for codes without one.
    QString msg() const;

    constexpr bool operator==(const ConnectionResponse &other) const = default;

private:
    int _code;
};
