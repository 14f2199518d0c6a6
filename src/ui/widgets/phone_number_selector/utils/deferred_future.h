#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QTimer>
#include <exception>
#include <memory>

// Runs work on a later turn of the event loop and gives its result (or its
// exception) through a future, so callers never see an answer synchronously.
template <typename T, typename Work>
QFuture<T> deferredFuture(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    auto run = [promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, std::move(run));
    else
        run();
    return future;
}
