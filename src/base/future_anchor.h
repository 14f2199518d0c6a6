#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

// A context for future continuations that must run on the main thread and
// may still be pending when the application object is torn down. Qt 6.4
// asserts when a continuation's context is gone by the time its future
// ends; this object lives until the process exits. Call it first from the
// main thread.
QObject *futureAnchor();

// Thrown into a continuation chain when the object whose work it was is gone
// (the till signed out mid-print, say): the rest of the chain is skipped, its
// failure handlers included, where Qt 6.4 would assert on the dead context.
struct OwnerGone : std::runtime_error
{
    OwnerGone() : std::runtime_error("the owner of this work is gone") { }
};

namespace future_anchor_detail {
// Whether the exception being handled, if any, says an owner is gone.
bool handlingOwnerGone();

template <typename F, typename Call = decltype(&F::operator())>
struct WhileAlive;
// The call keeps the continuation's own parameter list, so QFuture still
// tells a value, a future and an exception handler apart.
template <typename F, typename R, typename C, typename... A>
struct WhileAlive<F, R (C::*)(A...) const>
{
    QPointer<QObject> owner;
    F f;
    R operator()(A... args) const
    {
        // A failure handler is not told that the chain's owner went: the
        // chain ends there, whoever attached the handler.
        if (!owner || handlingOwnerGone())
            throw OwnerGone();
        return f(std::forward<A>(args)...);
    }
};
} // namespace future_anchor_detail

// The one way work is attached to the end of a reply, a worker or a dialog:
// a continuation (or failure handler) on the anchor that runs `f` only while
// `owner` lives, `future.then(futureAnchor(), whileAlive(this, [this] { ... }))`.
// The owner is the holder whose state the continuation reads or writes (for
// code that is no QObject, the session's context()): a screen closed or a
// till signed out before its reply arrives runs nothing of that reply, and
// the future the chain returns ends with OwnerGone (a promise captured by
// the skipped work is dropped, which cancels its future). `f` is not
// checked again for its captures: it may capture `this` and the owner's
// references plainly.
template <typename F>
auto whileAlive(QObject *owner, F f)
{
    return future_anchor_detail::WhileAlive<F>{QPointer<QObject>(owner), std::move(f)};
}

// Runs `work` on `pool` and ends the future it returns on the anchor's
// thread, never on the worker. Qt 6.4 runs a continuation a second time, on
// the state its first run moved away (a crash in reportStarted), when the
// continuation is attached on one thread just as another thread ends the
// future. Continuations are attached on the UI thread, so a future that the
// UI thread ends cannot be raced. The UI thread must therefore never block
// on this future: it waits through continuations. The work's exception ends
// the future as failed.
template <typename F>
auto runOffUiThread(QThreadPool *pool, F work)
{
    using R = std::invoke_result_t<F &>;
    QFutureInterface<R> done;
    done.reportStarted();
    QFuture<R> future = done.future();
    QObject *const anchor = futureAnchor();
    // Shared: the pool takes a copyable function, the work may be move-only.
    auto job = std::make_shared<F>(std::move(work));
    pool->start([done, job, anchor]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                (*job)();
            else
                done.reportAndMoveResult((*job)());
        } catch (...) {
            done.reportException(std::current_exception());
        }
        job.reset(); // its captures go here, on the worker
        QMetaObject::invokeMethod(anchor, [done]() mutable { done.reportFinished(); }, Qt::QueuedConnection);
    });
    return future;
}

template <typename F>
auto runOffUiThread(F work)
{
    return runOffUiThread(QThreadPool::globalInstance(), std::move(work));
}

// Lets go of `held` on the thread pool: freeing a large block (its pages
// handed back to the system) costs the thread that frees it milliseconds.
template <typename T>
void releaseOffUiThread(T held)
{
    // Owned by the task alone (copies of a shared owner could outlive the
    // task's and free it here).
    auto *owned = new T(std::move(held));
    QThreadPool::globalInstance()->start([owned] { delete owned; });
}
