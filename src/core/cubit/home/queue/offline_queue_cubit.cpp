/*
 * Keeps two snapshots, the sales waiting for upload and the refused ones, each with a flag telling
 * whether its last reading worked, and emits a state after each reading. Every operation builds
 * its own InvoiceRepository on the shared session, and the snapshots change only in refresh() and
 * refreshRefused(). Uploading and sending again are asynchronous, so their rereading happens in
 * continuations attached to the repository's future.
 */
#include "core/cubit/home/queue/offline_queue_cubit.h"

#include <QPointer>
#include <exception>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/repository/invoice_repository.h"
#include "core/session/session.h"

OfflineQueueCubit::OfflineQueueCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("OfflineQueueCubit"), QStringLiteral("QueueInitial"), parent), _session(session)
{
}

void OfflineQueueCubit::refresh()
{
    try {
        _waiting = InvoiceRepository(_session).getCachedInvoices();
        _readable = true;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the offline queue cannot be counted:" << e.what();
        // Drops the earlier list so that no stale sales stand beside the false flag; the state
        // below is emitted after a failure too.
        _waiting.clear();
        _readable = false;
    }
    emitState(QStringLiteral("QueueRead"));
}

QString OfflineQueueCubit::countText() const
{
    return _readable ? QString::number(_waiting.size()) : QStringLiteral("?");
}

void OfflineQueueCubit::refreshRefused()
{
    try {
        _refused = InvoiceRepository(_session).getRefusedInvoices();
        _refusedReadable = true;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the refused sales cannot be read:" << e.what();
        _refused.clear();
        _refusedReadable = false;
    }
    emitState(QStringLiteral("RefusedRead"));
}

QFuture<bool> OfflineQueueCubit::sync(InvoiceFeedback feedback)
{
    refreshRefused();
    // The baseline for the result: with 2 refused sales here and 3 after the upload the future
    // yields true, with 2 again it yields false.
    const qsizetype refusedBefore = _refused.size();
    // Replaces a queueUploaded callback set by the caller. The QPointer guards against a call that
    // comes after this object is gone.
    feedback.queueUploaded = [self = QPointer<OfflineQueueCubit>(this)] {
        if (self)
            self->refresh();
    };
    return InvoiceRepository(_session, std::move(feedback))
        .syncInvoices()
        .then(futureAnchor(), whileAlive(this, [this, refusedBefore](QFuture<void> done) {
                  // The continuation takes the future itself, so it runs after a failed upload as
                  // well; the exception is held back until the queue has been reread, then passed
                  // on.
                  std::exception_ptr failed;
                  try {
                      done.waitForFinished();
                  } catch (...) {
                      failed = std::current_exception();
                  }
                  refresh();
                  if (failed)
                      std::rethrow_exception(failed);
                  refreshRefused();
                  return _refused.size() > refusedBefore;
              }));
}

QFuture<bool> OfflineQueueCubit::sendAgain(qint64 id, InvoiceFeedback feedback)
{
    return readAgainAfter(InvoiceRepository(_session, std::move(feedback)).retryRefusedInvoice(id));
}

QFuture<bool> OfflineQueueCubit::sendAllAgain(InvoiceFeedback feedback)
{
    return readAgainAfter(InvoiceRepository(_session, std::move(feedback)).retryRefusedInvoices());
}

QFuture<bool> OfflineQueueCubit::settleCardCharged(qint64 id, const QString &typedApprovalCode, InvoiceFeedback feedback)
{
    return readAgainAfter(InvoiceRepository(_session, std::move(feedback)).settleCardCharged(id, typedApprovalCode));
}

bool OfflineQueueCubit::discard(qint64 id)
{
    const bool dropped = InvoiceRepository(_session).discardRefusedInvoice(id);
    refreshRefused();
    return dropped;
}

QFuture<bool> OfflineQueueCubit::readAgainAfter(QFuture<bool> sent)
{
    // Both lists are reread before the result is handed on, so whoever waits for it finds them
    // current, also when it is false.
    return sent.then(futureAnchor(), whileAlive(this, [this](bool done) {
        refresh();
        refreshRefused();
        return done;
    }));
}
