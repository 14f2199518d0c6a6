#include "core/repository/invoice_sync.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/model/json_reader.h"
#include "core/network/api_service.h"
#include "core/repository/offline_queue.h"
#include "core/repository/sale_lists.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"

namespace {

// One run of the synchronisation; owns itself through the continuations.
class SyncRun : public std::enable_shared_from_this<SyncRun>
{
public:
    SyncRun(Session &session, InvoiceFeedback feedback, std::shared_ptr<OneAtATime::Turn> turn)
        : _session(session), _fb(std::move(feedback)), _turn(std::move(turn))
    {
        _promise.start();
    }

    QFuture<void> future() { return _promise.future(); }

    void start()
    {
        QList<LocalStore::ListElement> queue;
        try {
            queue = _session.store().getList(StorageKeys::invoice);
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the offline queue cannot be read:" << e.what();
            errorDialog();
            return finish();
        }
        if (queue.isEmpty()) {
            toast(InvoiceSync::thereAreNoOfflineInvoices);
            return finish();
        }

        const auto store = SaleLists::signedInStore(_session.store());
        const QString mine = store ? QString::number(*store) : QString();
        int kept = 0;
        QStringList damaged; // their numbers, as far as they can be read
        for (const auto &element : std::as_const(queue)) {
            // Changed on the disk since written: never sent, never taken for another store's.
            if (element.damaged) {
                damaged << OfflineQueue::numberIn(element.item);
                continue;
            }
            // Another store's sales wait for that store. Sales queued with no
            // store known (or kept in the plain list form) go with this
            // signed-in session: the back office judges them by their shift.
            if (mine.isEmpty() || (!element.tag.isEmpty() && element.tag != mine)) {
                ++kept;
                continue;
            }
            try {
                // The very JSON the checkout journaled goes up: read back
                // into a sale and written again it would lose what only the
                // checkout knew (each line's net "selling_price").
                const Json journaled = SaleLists::parseElement(element);
                const Invoice sale = Invoice::fromJson(journaled); // refuses what is not a sale
                // A checkout is posting this one right now; its own reply decides.
                if (OfflineQueue::isBeingSent(_session, sale.invoiceNo.value_or(QString())))
                    continue;
                _waiting.append({element.id, journaled, element.tag});
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "a queued sale cannot be read and stays queued:" << e.what();
                damaged << OfflineQueue::numberIn(element.item);
            }
        }
        if (kept > 0)
            toast(tr(InvoiceSync::offlineInvoicesKept) + QString::number(kept));
        if (!damaged.isEmpty()) {
            const qsizetype count = damaged.size();
            damaged.removeAll(QString());
            toast(tr(InvoiceSync::offlineInvoicesDamaged) + QString::number(count)
                  + (damaged.isEmpty() ? QString() : QStringLiteral(" (") + damaged.join(QStringLiteral(", ")) + QLatin1Char(')')));
        }
        if (_waiting.isEmpty())
            return finish();
        next();
    }

private:
    struct Waiting
    {
        qint64 id;
        Json sale;
        QString tag;
    };
    struct Refused
    {
        QString number;
        QString message;
    };

    void next()
    {
        // Halves of a refused batch go first, until the refused sale is found.
        if (!_parts.isEmpty())
            return post(_parts.takeFirst(), false, true);
        // The bound is taken from the shrinking list: 35 go as 10, 10, 15.
        const int waiting = int(_waiting.size());
        if (waiting == 0)
            return complete();
        const bool rest = _accepted >= waiting / InvoiceSync::batchSize;
        const int count = rest ? waiting : InvoiceSync::batchSize;
        QList<qint64> ids;
        for (int i = 0; i < count; ++i)
            ids.append(_waiting[i].id);
        post(ids, rest, false);
    }

    const Waiting *waitingOf(qint64 id) const
    {
        for (const Waiting &w : _waiting)
            if (w.id == id)
                return &w;
        return nullptr;
    }

    void post(const QList<qint64> &ids, bool last, bool part)
    {
        Json sales = Json::array();
        for (const qint64 id : ids)
            sales.push_back(waitingOf(id)->sale);
        auto self = shared_from_this();
        _session.api().post(InvoiceSync::syncPath, Json{{"invoices", sales}})
            .then(futureAnchor(),
                  [self, ids, last, part](const ApiReply &reply) {
                      try {
                          self->answered(reply, ids, last, part);
                      } catch (const std::exception &e) {
                          qCCritical(lcStore) << "synchronisation stopped:" << e.what();
                          self->errorDialog();
                          self->finish();
                      }
                  })
            .onFailed(futureAnchor(), [self](const ApiException &e) {
                qCWarning(lcNetwork) << "synchronisation request failed:" << e.toString();
                self->errorDialog();
                self->finish();
            })
            .onFailed(futureAnchor(), [self] {
                qCWarning(lcNetwork) << "synchronisation request failed";
                self->errorDialog();
                self->finish();
            })
            .onCanceled(futureAnchor(), [self] {
                self->errorDialog();
                self->finish();
            });
    }

    void answered(const ApiReply &reply, const QList<qint64> &ids, bool last, bool part)
    {
        if (reply.status == 200 && reply.body->is_object())
            return accepted(ids, part);
        if (const auto refusal = SaleLists::saleRefusal(reply)) {
            if (ids.size() == 1)
                return refused(ids.constFirst(), *refusal, reply.status);
            // One of these is refused: try each half on its own.
            const qsizetype half = ids.size() / 2;
            _parts.prepend(ids.mid(half));
            _parts.prepend(ids.first(half));
            qCInfo(lcNetwork) << "a batch of" << ids.size() << "sales was refused; trying its halves";
            return next();
        }
        // Anything else proves nothing: what is left stays queued. What was
        // accepted is already out of the stored queue.
        qCWarning(lcNetwork) << "synchronisation refused with status" << reply.status
                             << (reply.body->is_object() ? "" : "(the body is not a JSON object)");
        if (!last && !part && _uploaded == 0)
            toast(InvoiceSync::syncFailed);
        else
            toast(tr(InvoiceSync::synced) + QString::number(_uploaded) + tr(InvoiceSync::tryAgainLater));
        reportRefused();
        finish();
    }

    void accepted(const QList<qint64> &ids, bool part)
    {
        if (!_session.store().removeFromList(StorageKeys::invoice, ids)) {
            // The back office has them; a later upload repeats them and the
            // back office answers them as the same sales.
            qCCritical(lcStore) << "accepted sales could not be removed from the offline queue";
            errorDialog();
            reportRefused();
            return finish();
        }
        forget(ids);
        _uploaded += int(ids.size());
        if (!part)
            ++_accepted;
        qCInfo(lcStore) << "----------offline invoices uploaded----------:" << ids.size();
        next();
    }

    // The refused sale leaves the queue for the list of refused sales in one
    // write, so it is in exactly one of them whatever happens.
    void refused(qint64 id, const QString &message, int status)
    {
        const Waiting *w = waitingOf(id);
        const QString number = w->sale.contains("invoice_no") && w->sale["invoice_no"].is_string()
                                   ? toQString(w->sale["invoice_no"])
                                   : QString();
        // Queued before, so booked on the till then.
        const Json entry = SaleLists::refusedEntryOf(w->sale, message, status, _session.clock().now(), SaleLists::TillBooking::Booked);
        if (!_session.store().moveListElement(StorageKeys::invoice, id, StorageKeys::refusedInvoices,
                                              SaleLists::dumpOf(entry), w->tag)) {
            qCCritical(lcStore) << "a refused sale could not be set aside; it stays queued";
            errorDialog();
            reportRefused();
            return finish();
        }
        qCWarning(lcNetwork) << "the back office refused a queued sale with status" << status;
        _refused.append({number, message});
        forget({id});
        next();
    }

    void forget(const QList<qint64> &ids)
    {
        _waiting.removeIf([&](const Waiting &w) { return ids.contains(w.id); });
    }

    void reportRefused()
    {
        if (_refused.isEmpty())
            return;
        QString text = tr(InvoiceSync::invoicesRefused) + QString::number(_refused.size());
        for (const Refused &r : std::as_const(_refused))
            text += QStringLiteral("\n") + r.number + QStringLiteral(": ") + r.message;
        toast(text);
    }

    void complete()
    {
        reportRefused();
        // "Uploaded" only when something was: a run whose every sale was
        // refused must not read as a success.
        if (_uploaded > 0)
            toast(InvoiceSync::invoicesUploaded);
        if (_fb.queueUploaded)
            _fb.queueUploaded();
        finish();
    }

    void finish()
    {
        if (_finished)
            return;
        _finished = true;
        _turn->end();
        _promise.finish();
    }

    QString tr(const QString &key) const { return _fb.translate ? _fb.translate(key) : LocaleEx::tr(key); }

    void toast(const QString &message) const
    {
        qCInfo(lcStore) << "notice:" << message;
        if (_fb.toast)
            _fb.toast(message);
    }

    void errorDialog() const
    {
        qCInfo(lcStore) << "error dialog:" << InvoiceSync::errorDialogDefault;
        if (_fb.errorDialog)
            _fb.errorDialog(InvoiceSync::errorDialogDefault);
    }

    Session &_session;
    InvoiceFeedback _fb;
    std::shared_ptr<OneAtATime::Turn> _turn;
    QPromise<void> _promise;
    QList<Waiting> _waiting;
    QList<QList<qint64>> _parts;
    QList<Refused> _refused;
    int _accepted = 0; // requests of the usual schedule accepted
    int _uploaded = 0; // sales accepted
    bool _finished = false;
};

// Puts refused sales back into the offline queue, each in one write; the
// ids of those moved. A sale refused or set aside at its checkout was never
// booked on the till: queued now, it is, as any queued sale.
QList<qint64> requeueRefused(Session &session, const QList<qint64> &ids, const QString &typedApprovalCode = {})
{
    LocalStore &store = session.store();
    QList<qint64> moved;
    QList<LocalStore::ListElement> refused;
    try {
        refused = store.getList(StorageKeys::refusedInvoices);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the refused sales cannot be read:" << e.what();
        return moved;
    }
    for (const auto &element : std::as_const(refused)) {
        if (!ids.isEmpty() && !ids.contains(element.id))
            continue;
        try {
            const Json entry = SaleLists::parseElement(element);
            if (!entry.is_object() || !entry.contains("invoice") || !entry["invoice"].is_object())
                continue;
            // A card whose terminal answer is unknown goes up only when a
            // person says it was charged, never with all the others.
            if (ids.isEmpty() && entry.contains("message") && entry["message"] == OfflineQueue::cardAnswerUnknown.toStdString())
                continue;
            // The journaled sale as it was, with only the approval the
            // cashier read off the terminal added when it has none.
            Json sale = entry["invoice"];
            const Json code = sale.value("approve_code", Json(nullptr));
            if (!typedApprovalCode.isEmpty() && (!code.is_string() || code.get<std::string>().empty()))
                sale["approve_code"] = typedApprovalCode.toStdString();
            const std::optional<Invoice> unbooked =
                SaleLists::waitsForBooking(entry) ? std::optional(Invoice::fromJson(sale)) : std::nullopt;
            if (!store.moveListElement(StorageKeys::refusedInvoices, element.id, StorageKeys::invoice,
                                       SaleLists::dumpOf(sale), element.tag))
                continue;
            moved.append(element.id);
            if (unbooked)
                OfflineQueue::bookPaidSale(session, *unbooked, false);
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "a refused sale could not be put back in the queue:" << e.what();
        }
    }
    return moved;
}

} // namespace

InvoiceSync::InvoiceSync(Session &session, InvoiceFeedback feedback) : _session(session), _feedback(std::move(feedback)) {}

bool InvoiceSync::isSyncing() const
{
    return _session.runs().invoiceSync.running();
}

QFuture<void> InvoiceSync::syncInvoices()
{
    auto turn = _session.runs().invoiceSync.take();
    if (!turn) {
        // A second press while requests are out would post the same sales twice.
        qCInfo(lcStore) << "a synchronisation is already running";
        QPromise<void> ready;
        ready.start();
        ready.finish();
        return ready.future();
    }
    auto run = std::make_shared<SyncRun>(_session, _feedback, std::move(turn));
    QFuture<void> done = run->future();
    run->start();
    return done;
}

QList<RefusedInvoice> InvoiceSync::getRefusedInvoices() const
{
    QList<RefusedInvoice> out;
    for (const auto &element : _session.store().getList(StorageKeys::refusedInvoices)) {
        const Json entry = SaleLists::parseElement(element);
        if (!entry.is_object() || !entry.contains("invoice"))
            throw DataFormatError("data format error: a refused sale has no \"invoice\"");
        RefusedInvoice r;
        r.id = element.id;
        r.sale = Invoice::fromJson(entry["invoice"]);
        r.message = JsonRead::optString(entry, "message").value_or(QString());
        r.status = int(JsonRead::optInt(entry, "status").value_or(0));
        r.refusedAt = JsonRead::optString(entry, "refused_at").value_or(QString());
        out.append(std::move(r));
    }
    return out;
}

QFuture<bool> InvoiceSync::retryRefusedInvoice(qint64 id)
{
    if (requeueRefused(_session, {id}).isEmpty())
        return QtFuture::makeReadyFuture(false);
    return syncInvoices().then([] { return true; });
}

QFuture<bool> InvoiceSync::settleCardCharged(qint64 id, const QString &typedApprovalCode)
{
    const QString code = typedApprovalCode.trimmed();
    if (!code.isEmpty() && !Invoice::keepableCardReference(code))
        return QtFuture::makeReadyFuture(false);
    if (requeueRefused(_session, {id}, code).isEmpty())
        return QtFuture::makeReadyFuture(false);
    return syncInvoices().then([] { return true; });
}

QFuture<bool> InvoiceSync::retryRefusedInvoices()
{
    if (requeueRefused(_session, {}).isEmpty())
        return QtFuture::makeReadyFuture(false);
    return syncInvoices().then([] { return true; });
}

bool InvoiceSync::discardRefusedInvoice(qint64 id)
{
    qCInfo(lcStore) << "a refused sale is discarded at the cashier's request";
    return _session.store().removeFromList(StorageKeys::refusedInvoices, {id});
}
