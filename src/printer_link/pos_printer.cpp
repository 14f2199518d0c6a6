/*
 * Builds network printer records from a typed entry or a scanned host, and compares two records by
 * the fields that locate a printer of their kind.
 */
#include "printer_link/pos_printer.h"

bool POSPrinter::samePlace(const POSPrinter &other) const
{
    if (kind() != other.kind())
        return false;
    if (kind() == Kind::network)
        return address == other.address && port == other.port;
    return name == other.name;
}

std::shared_ptr<NetWorkPrinter> NetWorkPrinter::fromManualEntry(const QString &entry)
{
    auto printer = std::make_shared<NetWorkPrinter>();
    const QStringList parts = entry.split(QLatin1Char(':'));
    // split() gives back at least one part, so first() is valid even for an empty entry.
    const QString address = parts.first();
    printer->address = address;
    printer->id = QStringLiteral("added-") + address;
    printer->name = address;
    if (parts.size() > 1) {
        printer->name = address + QLatin1Char(':') + parts.at(1);
        bool ok = false;
        const int port = parts.at(1).toInt(&ok);
        // For "host:abc" toInt fails: the port stays absent, while the name still shows
        // "host:abc".
        if (ok)
            printer->port = port; // a port out of range is refused when connecting, never truncated
    }
    return printer;
}

std::shared_ptr<NetWorkPrinter> NetWorkPrinter::fromScan(const QString &ip)
{
    auto printer = std::make_shared<NetWorkPrinter>();
    printer->id = ip;
    printer->name = ip;
    printer->address = ip;
    return printer;
}
