#include "core/helpers/invoice/print_thread.h"

#include <QCoreApplication>
#include <QThreadPool>

#include "core/helpers/invoice/receipt_canvas.h"

namespace {

QThreadPool *makePrintPool()
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1); // the warmed fonts and memory live as long as the thread
    pool->setObjectName(QStringLiteral("print thread"));
    // Ended with the application object, like Qt's own pool, so no drawing
    // outlives the fonts it uses.
    qAddPostRoutine([] { PrintThread::pool()->waitForDone(); });
    return pool;
}

} // namespace

QThreadPool *PrintThread::pool()
{
    // Never deleted: a printout asked for during shutdown still finds it.
    static QThreadPool *const pool = makePrintPool();
    return pool;
}

void PrintThread::enter() { ReceiptCanvas::keepOnThisThread(); }
