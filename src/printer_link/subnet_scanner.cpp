/*
 * Probes hosts by opening a TCP connection to each, a limited number at a time. startNext fills
 * the free slots, each attempt ends exactly once through its own closure, and attemptEnded frees
 * the slot and queues startNext again. _next and _running carry the progress between these calls,
 * and the call that finds both exhausted emits finished().
 */
#include "printer_link/subnet_scanner.h"

#include <QTcpSocket>
#include <QTimer>

SubnetScanner *SubnetScanner::discover2(const QString &subnet, const NetworkScanOptions &options)
{
    QStringList hosts;
    hosts.reserve(254);
    for (int host = 1; host <= 254; ++host)
        hosts.append(subnet + QLatin1Char('.') + QString::number(host));
    return scan(hosts, options);
}

SubnetScanner *SubnetScanner::scan(const QStringList &hosts, const NetworkScanOptions &options)
{
    return new SubnetScanner(hosts, options);
}

SubnetScanner::SubnetScanner(const QStringList &hosts, const NetworkScanOptions &options)
    : _hosts(hosts), _options(options)
{
    // With a limit of 0 no attempt would ever start and finished() would never come.
    _options.maxParallel = std::max(1, _options.maxParallel);
    QTimer::singleShot(0, this, &SubnetScanner::startNext);
}

void SubnetScanner::startNext()
{
    // With 254 hosts and 64 slots, 64 attempts start at once and 190 wait.
    while (_running < _options.maxParallel && _next < _hosts.size()) {
        const QString ip = _hosts.at(_next++);
        ++_running;
        auto *socket = new QTcpSocket(this);
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        auto ended = [this, socket, ip](std::optional<bool> exists) {
            if (socket->property("ended").toBool())
                return;
            // Set before abort(), so a late time-out or a further socket signal cannot free the
            // slot twice.
            socket->setProperty("ended", true);
            socket->abort();
            // This runs inside a signal of the socket or its timer, so neither may be deleted on
            // the spot.
            socket->deleteLater();
            if (exists)
                Q_EMIT addressFound({ip, *exists});
            attemptEnded();
        };
        connect(socket, &QTcpSocket::connected, this, [ended] { ended(true); });
        connect(socket, &QTcpSocket::errorOccurred, this, [ended](QAbstractSocket::SocketError error) {
            switch (error) {
            case QAbstractSocket::ConnectionRefusedError:
            case QAbstractSocket::HostNotFoundError:
            case QAbstractSocket::NetworkError:
            case QAbstractSocket::SocketAccessError:
                ended(false); // a plain "no printer here"
                break;
            default:
                ended(std::nullopt); // no answer worth reporting
            }
        });
        connect(timer, &QTimer::timeout, this, [ended] { ended(std::nullopt); });
        timer->start(_options.timeoutMs);
        socket->connectToHost(ip, _options.port);
    }
    if (_running == 0 && _next >= _hosts.size() && !_finished) {
        // Attempts that end together each queue a startNext; the flag keeps the later ones from
        // emitting finished() again.
        _finished = true;
        Q_EMIT finished();
        deleteLater();
    }
}

void SubnetScanner::attemptEnded()
{
    --_running;
    // Start the next attempts from the event loop, not from inside a socket's signal.
    QTimer::singleShot(0, this, &SubnetScanner::startNext);
}
