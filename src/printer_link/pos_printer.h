#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A printer the system can write to. Network printers are reached over raw
// TCP, spooler printers (`USBPrinter`) as raw jobs of the system's print
// spooler. Records are shared; samePlace tells two records of one printer.
class POSPrinter
{
public:
    enum class Kind { network, spooler };

    virtual ~POSPrinter() = default;
    virtual Kind kind() const = 0;
    // Whether both records name the same printer: the same spooler queue
    // (its name), or the same network address and port. A rescan makes new
    // records of the printers it finds again.
    bool samePlace(const POSPrinter &other) const;

    // Network: the IPv4 address when found by the scan, "added-<address>" for
    // a manual entry. Spooler: absent.
    std::optional<QString> id;
    // Network: the address, or "<address>:<port text>" for a manual entry.
    // Spooler: the queue name, which is what the spooler manager opens.
    std::optional<QString> name;
    // Network: the IPv4 address. Spooler: the printer's URL as the system lists it.
    std::optional<QString> address;
    // Network only: the TCP port; absent means 9100.
    std::optional<int> port;
};

class NetWorkPrinter : public POSPrinter
{
public:
    Kind kind() const override { return Kind::network; }

    // A printer typed in by hand as "address" or "address:port": the address
    // is the text before the first ":", the port the second part when it is a
    // number; the name keeps the typed text, the id is "added-<address>".
    static std::shared_ptr<NetWorkPrinter> fromManualEntry(const QString &entry);
    // A printer found by the subnet scan: id, name and address are the IPv4 address.
    static std::shared_ptr<NetWorkPrinter> fromScan(const QString &ip);
};

class USBPrinter : public POSPrinter
{
public:
    Kind kind() const override { return Kind::spooler; }
};

using POSPrinterPtr = std::shared_ptr<POSPrinter>;
