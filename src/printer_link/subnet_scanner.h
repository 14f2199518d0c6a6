#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// One answer of the scan: the host accepted the connection (exists) or
// plainly refused or could not be reached (not exists).
struct NetworkAddress
{
    QString ip;
    bool exists = false;
};

// How a printer scan probes. The defaults are the production values; tests
// use a free loopback port.
struct NetworkScanOptions
{
    quint16 port = 9100;
    // Connection attempts at the same time; the rest wait for a free slot.
    int maxParallel = 64;
    // An attempt without an answer by then counts as no printer: absent
    // hosts would otherwise hold the scan for the operating system's
    // connection time-out.
    int timeoutMs = 2000;
    // The machine's address the subnet is taken from; unset: the machine's own.
    std::function<QString()> localAddress;
    // When not empty, exactly these IPv4 hosts are probed instead of a subnet.
    QStringList hosts;
};

// Probes a list of hosts on one TCP port and reports each answer as it
// comes. Results arrive on the UI event loop; finished() follows the last
// attempt, however each ended. The scanner deletes itself after finished().
class SubnetScanner : public QObject
{
    Q_OBJECT
public:
    // Hosts 1 to 254 of an IPv4 subnet given as its first three parts ("192.168.1").
    static SubnetScanner *discover2(const QString &subnet, const NetworkScanOptions &options = {});
    // Any list of IPv4 addresses. Scanning starts once control returns to the
    // event loop, so signals can be connected first.
    static SubnetScanner *scan(const QStringList &hosts, const NetworkScanOptions &options = {});

Q_SIGNALS:
    void addressFound(const NetworkAddress &address);
    void finished();

private:
    SubnetScanner(const QStringList &hosts, const NetworkScanOptions &options);
    void startNext();
    void attemptEnded();

    QStringList _hosts;
    NetworkScanOptions _options;
    qsizetype _next = 0;
    int _running = 0;
    bool _finished = false;
};
