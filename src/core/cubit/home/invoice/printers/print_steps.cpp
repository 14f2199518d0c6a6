/*
 * Runs print steps one after another, moves drawing to the print thread and turns failures into
 * text for the cashier. Sequence works through its list by calling next() from each step's end,
 * while drawThen hands drawn bytes on to the next stage.
 */
#include "core/cubit/home/invoice/printers/print_steps.h"

#include <QPointer>
#include <QPromise>
#include <QUnhandledException>
#include <memory>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/helpers/invoice/print_thread.h"
#include "printer_link/network_printer_manager.h"
#include "printing/esc_printer_service.h"

namespace PrintSteps {

namespace {

// Each continuation holds a shared pointer to the run, which keeps it alive between steps without
// an owner.
struct Sequence : std::enable_shared_from_this<Sequence>
{
    QPointer<QObject> context;
    QList<Step> steps;
    QPromise<void> promise;

    void next()
    {
        // Once the context is gone the steps left are dropped, yet the promise finishes, so a
        // waiting caller is released.
        if (steps.isEmpty() || !context) {
            promise.finish();
            return;
        }
        const Step step = steps.takeFirst();
        QFuture<void> f;
        try {
            f = step();
        } catch (const std::exception &e) {
            qCWarning(lcPrinting) << "print step failed:" << e.what();
            f = QtFuture::makeReadyFuture();
        }
        // On the anchor: a step may end after the holder is gone (next() looks).
        auto self = shared_from_this();
        // A failed step does not stop the run: if the second of three fails, the third still runs
        // and the whole finishes normally.
        f.then(futureAnchor(), [self] { self->next(); }).onFailed(futureAnchor(), [self] { self->next(); });
    }
};

} // namespace

QFuture<void> sequence(QObject *context, QList<Step> steps)
{
    auto run = std::make_shared<Sequence>();
    run->context = context;
    run->steps = std::move(steps);
    run->promise.start();
    QFuture<void> done = run->promise.future();
    // Queued, so the caller holds the future before the first step starts. If the context is
    // deleted before that, the call is dropped with the run and the future ends cancelled.
    QMetaObject::invokeMethod(context, [run] { run->next(); }, Qt::QueuedConnection);
    return done;
}

QString reasonOf(PrinterManager *manager, const ConnectionResponse &result)
{
    QString why = result.msg();
    // The cast gives null for a null manager or another kind, and the plain message is then
    // returned.
    if (auto *network = qobject_cast<NetworkPrinterManager *>(manager); network && !network->lastError().isEmpty())
        why += QStringLiteral(" (") + network->lastError() + QLatin1Char(')');
    return why;
}

QString reasonOf(const std::exception_ptr &error)
{
    try {
        // QUnhandledException wraps an exception carried across threads and is itself a
        // std::exception, so it must be caught first; the recursion reaches the text inside.
        std::rethrow_exception(error);
    } catch (const QUnhandledException &e) {
        return e.exception() ? reasonOf(e.exception()) : QStringLiteral("unknown error");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Only `draw` runs on the print thread. One of `use` and `fail` follows on the anchor, neither if
// the holder is gone. After `fail` the future finishes normally, so callers learn of a drawing
// failure through `fail` alone.
QFuture<void> drawThen(QObject *holder, std::function<QByteArray()> draw, std::function<QFuture<void>(QByteArray)> use,
                       std::function<void(const QString &)> fail)
{
    return PrintThread::run(std::move(draw))
        .then(futureAnchor(),
              whileAlive(holder, [use = std::move(use), fail = std::move(fail)](QFuture<QByteArray> drawn) -> QFuture<void> {
                  QByteArray bytes;
                  try {
                      bytes = drawn.takeResult(); // moved out: the bytes are not copied
                  } catch (...) {
                      fail(reasonOf(std::current_exception()));
                      return QtFuture::makeReadyFuture();
                  }
                  return use(std::move(bytes));
              }))
        .unwrap();
}

QByteArray pngBytes(const QByteArray &png, PrinterPaper paper) { return ESCPrinterService(png).bytes(paper); }

QFuture<QByteArray> printerBytes(const QByteArray &png, PrinterPaper paper)
{
    return PrintThread::run([png, paper] { return pngBytes(png, paper); });
}

} // namespace PrintSteps
