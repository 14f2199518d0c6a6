#pragma once

#include <QFuture>

#include "base/future_anchor.h"

class QThreadPool;

// The one long-lived thread that draws printouts and turns them into printer
// bytes. Qt keeps the fonts it has loaded and the glyphs it has shaped per
// thread, and the allocator keeps freed memory per thread too: a receipt
// drawn where the print path was readied finds all of it warm, where the UI
// thread would load and touch it all again. Work runs in the order handed
// over; the UI thread only waits on the futures through continuations.
namespace PrintThread {

// A pool of exactly one thread that never expires; it is ended (after its
// last job) when the application object is destroyed.
QThreadPool *pool();

// Marks the calling thread as the print thread (its receipts' pictures keep
// their memory, receipt_canvas.h).
void enter();

// Runs the callable on the print thread; the future holds what it returns
// (moved in, so a large QByteArray or QImage is handed back without a copy)
// and ends on the UI thread (runOffUiThread).
template<typename Function>
auto run(Function &&function)
{
    return runOffUiThread(pool(), [function = std::forward<Function>(function)]() mutable {
        enter();
        return function();
    });
}

} // namespace PrintThread
