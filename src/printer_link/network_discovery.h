#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "printer_link/subnet_scanner.h"

// Raised when printers cannot be looked for at all: no IPv4 address to take
// a subnet from, or the system's printer list cannot be read.
class PrinterDiscoveryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every address of every network interface, interfaces in the system's order.
QStringList getAddresses();

// The address the printer scan starts from: the Wi-Fi IPv4 address; else the
// first IPv4 address of an interface that is up and not the loopback; else
// the first of getAddresses().
QString localNetworkAddress();

// "A.B.C" for an IPv4 address "A.B.C.D"; none for anything else.
std::optional<QString> subnetOf(const QString &address);

// The IPv4 addresses of the machine's subnet (hosts 1 to 254) that accept a
// connection on the scan port, in the order they answered. Fails with
// PrinterDiscoveryError when the machine's address is not IPv4.
QFuture<QStringList> findNetworkPrinter(const NetworkScanOptions &options = {});
