/*
 * Looks for printers by having a SubnetScanner try either the caller's own hosts or the subnet of
 * a local IPv4 address. The scanner reports through signals; the handlers gather the hits in one
 * shared list, which becomes the future's single result when the scan finishes.
 */
#include "printer_link/network_discovery.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QPromise>
#include <QFuture>

#include "base/log.h"

namespace {

// First IPv4 address, not the loopback, of an interface that is up and running.
QString firstIPv4(bool wifiOnly)
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (wifiOnly && iface.type() != QNetworkInterface::Wifi)
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    }
    return {};
}

} // namespace

QStringList getAddresses()
{
    QStringList addresses;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            addresses.append(entry.ip().toString());
    return addresses;
}

QString localNetworkAddress()
{
    // Two passes, because interfaces come in the system's order and a wired one may precede the
    // Wi-Fi.
    QString address = firstIPv4(true);
    if (address.isEmpty())
        address = firstIPv4(false);
    // Last resort, which may be a loopback or IPv6 address; value(0) gives an empty string when
    // there is none, and subnetOf() then refuses it.
    if (address.isEmpty())
        address = getAddresses().value(0);
    return address;
}

std::optional<QString> subnetOf(const QString &address)
{
    QHostAddress ip;
    if (!ip.setAddress(address) || ip.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    const QString text = ip.toString();
    return text.left(text.lastIndexOf(QLatin1Char('.')));
}

QFuture<QStringList> findNetworkPrinter(const NetworkScanOptions &options)
{
    SubnetScanner *scanner = nullptr;
    if (!options.hosts.isEmpty()) {
        qCInfo(lcPrinting).noquote() << "hosts: " + options.hosts.join(QLatin1Char(','));
        scanner = SubnetScanner::scan(options.hosts, options);
    }
    if (!scanner) {
        const QString ip = options.localAddress ? options.localAddress() : localNetworkAddress();
        qCInfo(lcPrinting).noquote() << "ip: " + ip;
        const auto subnet = subnetOf(ip);
        if (!subnet) {
            // The failure travels inside the future, so callers must handle it there and not
            // around the call.
            return QtFuture::makeExceptionalFuture<QStringList>(std::make_exception_ptr(
                PrinterDiscoveryError("no IPv4 address to scan the network from: \"" + ip.toStdString() + '"')));
        }
        qCInfo(lcPrinting).noquote() << "subnet: " + *subnet;
        scanner = SubnetScanner::discover2(*subnet, options);
    }
    qCInfo(lcPrinting).noquote() << "port: " + QString::number(options.port);

    // Shared so that it outlives this function inside the finished handler. If the scanner is
    // destroyed before it finishes, the last reference goes with the handler and the future ends
    // cancelled.
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    auto found = std::make_shared<QStringList>();
    // Connected only after the scan was created, so just the signals emitted from here on are
    // heard.
    QObject::connect(scanner, &SubnetScanner::addressFound, scanner, [found](const NetworkAddress &address) {
        if (address.exists)
            found->append(address.ip);
    });
    QObject::connect(scanner, &SubnetScanner::finished, scanner, [found, promise] {
        promise->addResult(*found);
        promise->finish();
    });
    return promise->future();
}
