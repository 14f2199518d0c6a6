#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <exception>
#include <functional>

#include "printing/printer_paper.h"
#include "printer_link/connection_response.h"

class PrinterManager;
class QObject;

// The building blocks of the print jobs, shared by the printing holder and
// its parts.
namespace PrintSteps {

using Step = std::function<QFuture<void>()>;

// Runs the steps one after another; each starts once the one before has
// ended, however it ended, so one failed printout never stops the rest.
QFuture<void> sequence(QObject *context, QList<Step> steps);

// Why a write failed, with the network printer's own error when it has one.
QString reasonOf(PrinterManager *manager, const ConnectionResponse &result);
// What went wrong, as its text: work run on a thread pool arrives wrapped.
QString reasonOf(const std::exception_ptr &error);

// Draws on the print thread, then hands what was drawn to `use` on the UI
// thread (nothing when the holder is gone meanwhile); a drawing that throws
// goes to `fail` instead. Ends when `use`'s future has ended.
QFuture<void> drawThen(QObject *holder, std::function<QByteArray()> draw, std::function<QFuture<void>(QByteArray)> use,
                       std::function<void(const QString &)> fail);

// A printout the browser drew, as printer bytes.
QByteArray pngBytes(const QByteArray &png, PrinterPaper paper);
// The same, drawn on the print thread.
QFuture<QByteArray> printerBytes(const QByteArray &png, PrinterPaper paper);

} // namespace PrintSteps

// How printing tells the cashier: a notice, or a printout that failed on a
// printer (why, and the cashier's way to send it again).
struct PrintNotices
{
    std::function<void(const QString &message)> toast;
    std::function<void(const QString &printer, const QString &why, std::function<void()> reprint)> failed;
};
