#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>

#include <exception>

namespace {

// Runs as the application object goes, before Qt waits for its own pool.
// Work that ends from here on hands its continuation to the anchor, and
// nothing runs it any more. Qt would delete those continuations at the very
// end, under its posted-event lock: the cancellation each one carries down
// its chain (a queued sale's "stays queued", a scan's end) would deadlock on
// the first event it posts and run after the thread's data is half gone.
// They are dropped here instead, once the pool's work has ended.
void dropLeftoverWork()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::removePostedEvents(futureAnchor());
}

} // namespace

bool future_anchor_detail::handlingOwnerGone()
{
    const std::exception_ptr handled = std::current_exception();
    if (!handled)
        return false;
    try {
        std::rethrow_exception(handled);
    } catch (const OwnerGone &) {
        return true;
    } catch (...) {
        return false;
    }
}

QObject *futureAnchor()
{
    // Never deleted on purpose: it must outlive every pending future.
    static QObject *anchor = [] {
        qAddPostRoutine(dropLeftoverWork);
        return new QObject;
    }();
    return anchor;
}
