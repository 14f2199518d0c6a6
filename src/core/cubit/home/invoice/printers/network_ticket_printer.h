#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include "core/cubit/home/invoice/printers/print_steps.h"
#include "printer_link/connection_response.h"

class QImage;
class QObject;
class LocalStore;

// How network printers are reached: the port of a printer that names none
// (9100) and the time limits of a connection, a stalled write and the status
// answer.
struct NetworkPrintSettings
{
    int port = 9100;
    int connectMs = 10000;
    int writeMs = 30000;
    int statusMs = 10000;
};

// Kitchen tickets and test receipts sent straight to a printer of the
// printer-to-category map, each on a connection of its own that is closed
// once its ticket is done. A failed ticket is told with a reprint of the same
// picture. Part of PrintersCubit, whose networkPrint and networkTestPrint say
// what each promises.
class NetworkTicketPrinter
{
public:
    // owner: the holder the connections belong to (nothing continues once it is gone).
    NetworkTicketPrinter(QObject *owner, LocalStore &store, const NetworkPrintSettings &settings, PrintNotices notices)
        : _owner(owner), _store(store), _settings(settings), _notices(std::move(notices))
    {
    }

    // address: "ip" (the settings' port) or "ip:port", as the category map keeps it.
    QFuture<ConnectionResponse> print(const QString &address, const QByteArray &png);
    QFuture<void> testPrint(const QString &address);

private:
    // The decoded ticket to its printer (png kept for a reprint).
    QFuture<ConnectionResponse> send(const QString &address, const QByteArray &png, const QImage &image, PrinterPaper paper);

    QObject *_owner;
    LocalStore &_store; // the paper is stored there
    const NetworkPrintSettings &_settings;
    PrintNotices _notices;
};
