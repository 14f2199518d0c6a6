#include "core/cubit/home/invoice/printers/network_ticket_printer.h"

#include <QImage>
#include <QPointer>

#include "base/future_anchor.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/helpers/invoice/print_thread.h"
#include "printing/capability_profile.h"
#include "printing/esc_printer_service.h"
#include "printing/network_printer_client.h"

using PrintSteps::reasonOf;

QFuture<ConnectionResponse> NetworkTicketPrinter::print(const QString &address, const QByteArray &png)
{
    const PrinterPaper paper = PrintersCubit::getPaper(_store);
    const int dots = paperWidthDots(paper);
    // Decoded on the print thread: a ticket is megabytes of pixels.
    return PrintThread::run([png, dots] { return ESCPrinterService::fitToWidth(ESCPrinterService::decodeReceipt(png, dots), dots); })
        .then(futureAnchor(), whileAlive(_owner, [this, address, png, paper](QFuture<QImage> decoded) {
            QImage image;
            try {
                image = decoded.takeResult();
            } catch (...) {
                _notices.failed(address, QStringLiteral("kitchen ticket: ") + reasonOf(std::current_exception()), {});
                return QtFuture::makeReadyFuture(ConnectionResponse(ConnectionResponse::unknown));
            }
            return send(address, png, image, paper);
        }))
        .unwrap();
}

QFuture<ConnectionResponse> NetworkTicketPrinter::send(const QString &address, const QByteArray &png, const QImage &image,
                                                       PrinterPaper paper)
{
    // "ip" or "ip:port" as the category map keeps it; without a port the
    // printers' port.
    const POSPrinterPtr target = NetWorkPrinter::fromManualEntry(address);
    const QString host = target->address.value_or(QString());
    // The client (and with it its connection) belongs to the holder and is
    // deleted from the event loop once its ticket is done. The continuations
    // below run inside the printer socket's own signals: had they held the
    // last reference, the socket would be deleted while it was still
    // delivering its readyRead.
    auto *client = new NetworkPrinterClient(paper, CapabilityProfile::load(), _owner);
    client->setPort(target->port.value_or(_settings.port));
    client->setTimeouts(_settings.connectMs, _settings.writeMs, _settings.statusMs);
    const QPointer<NetworkPrinterClient> ticket(client);
    _notices.toast(QStringLiteral("connected: ") + address); // the word first: the notice translates it
    const QPointer<QObject> owner(_owner);
    return client->connect(host)
        .then(futureAnchor(), whileAlive(_owner, [this, ticket, image, address](ConnectionResponse result) {
            if (!ticket)
                return QtFuture::makeReadyFuture(ConnectionResponse(ConnectionResponse::printerNotConnected));
            _notices.toast(result.msg());
            if (result.isSuccess()) {
                _notices.toast(QStringLiteral("printing: ") + address);
                ticket->image(image);
                ticket->feed(2);
                ticket->cut(PosCutMode::partial);
            }
            return ticket->disconnect();
        }))
        .unwrap()
        .then(futureAnchor(), whileAlive(_owner, [this, ticket, address, png, owner](ConnectionResponse result) {
            const QString why = ticket ? ticket->lastError() : QString();
            if (ticket)
                ticket->deleteLater();
            if (!result.isSuccess())
                _notices.failed(address, QStringLiteral("kitchen ticket: ") + result.msg()
                                    + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')),
                       [this, owner, address, png] {
                           if (owner) // this part lives as long as its holder
                               print(address, png);
                       });
            return result;
        }));
}

QFuture<void> NetworkTicketPrinter::testPrint(const QString &address)
{
    const POSPrinterPtr target = NetWorkPrinter::fromManualEntry(address);
    // Deleted from the event loop, never inside its socket's signal (see send).
    auto *client = new NetworkPrinterClient(PrintersCubit::getPaper(_store), CapabilityProfile::load(), _owner);
    client->setPort(target->port.value_or(_settings.port));
    client->setTimeouts(_settings.connectMs, _settings.writeMs, _settings.statusMs);
    const QPointer<NetworkPrinterClient> test(client);
    return client->connect(target->address.value_or(QString()))
        .then(futureAnchor(), whileAlive(_owner, [this, test](ConnectionResponse result) {
            if (!test)
                return QtFuture::makeReadyFuture(ConnectionResponse(ConnectionResponse::printerNotConnected));
            _notices.toast(result.msg());
            if (result.isSuccess()) {
                test->text(QStringLiteral("Test Receipt!!"), {true, PosAlign::center});
                test->feed(2);
                test->cut(PosCutMode::full);
            }
            return test->disconnect();
        }))
        .unwrap()
        .then(futureAnchor(), whileAlive(_owner, [this, test, address](ConnectionResponse result) {
            if (test)
                test->deleteLater();
            if (!result.isSuccess())
                _notices.failed(address, QStringLiteral("test receipt: ") + result.msg(), {});
        }));
}
