#include "core/model/safe_json.h"
#include "core/repository/invoice_repository.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPromise>
#include <memory>

#include "core/model/json_reader.h"
#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "base/log.h"
#include "core/utils/app_localizations.h"

namespace {

bool g_syncing = false;

// The sends not yet answered, by invoice number, each with the callers that
// handed the same sale over again meanwhile (a second press of the pay
// button): they get the first send's outcome instead of a second post, a
// second queued copy and a second line in today's list.
using Follower = std::shared_ptr<QPromise<SentInvoice>>;
QHash<QString, QList<Follower>> &sendsInFlight()
{
    static QHash<QString, QList<Follower>> sends;
    return sends;
}

// A future that follows the running send of this sale; none when none runs.
std::optional<QFuture<SentInvoice>> followSendInFlight(const QString &number)
{
    const auto running = sendsInFlight().find(number);
    if (number.isEmpty() || running == sendsInFlight().end())
        return std::nullopt;
    qCInfo(lcNetwork) << "the sale is already being sent; the second send waits for the first";
    auto follower = std::make_shared<QPromise<SentInvoice>>();
    follower->start();
    running->append(follower);
    return follower->future();
}

// The send of this sale has finished with `outcome`: its followers get the same.
void settleFollowers(const QString &number, QFuture<SentInvoice> outcome)
{
    if (number.isEmpty())
        return;
    const QList<Follower> followers = sendsInFlight().take(number);
    for (const Follower &follower : followers) {
        try {
            follower->addResult(outcome.result());
        } catch (...) {
            follower->setException(std::current_exception());
        }
        follower->finish();
    }
}

QString dumpOf(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// The local date of a sale's "invoice_date" ("2024-05-01 13:45:10.123",
// optionally with microseconds, a "T" or a zone); an invalid date when the
// text is not a date.
QDate saleDate(const QString &invoiceDate)
{
    QString text = invoiceDate.trimmed();
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return {};
    return at.timeSpec() == Qt::LocalTime ? at.date() : at.toLocalTime().date();
}

QDate saleDate(const Json &sale)
{
    if (!sale.is_object() || !sale.contains("invoice_date") || !sale["invoice_date"].is_string())
        return {};
    return saleDate(toQString(sale["invoice_date"]));
}

Json parseElement(const AppLocalStorage::ListElement &element)
{
    Json json = SafeJson::parse(element.item);
    if (json.is_discarded())
        throw DataFormatError("data format error: a stored sale is not JSON");
    return json;
}

// The day of a today's-list element: its tag is the date noted when it was
// added; an element without one (a list written whole) is judged by its
// "invoice_date". Invalid when neither can be read.
QDate dayOf(const AppLocalStorage::ListElement &element)
{
    if (!element.tag.isEmpty())
        return QDate::fromString(element.tag, Qt::ISODate);
    const Json json = SafeJson::parse(element.item);
    return json.is_discarded() ? QDate() : saleDate(json);
}

// The elements of today's list dated before today, to drop with the next
// sale. A sale dated later stays: the clock was moved back across midnight
// after it was made, and it is still one of the day's sales. None when the
// list cannot be read.
std::optional<QList<AppLocalStorage::ListRemoval>> staleOfToday()
{
    try {
        const QDate today = QDate::currentDate();
        QList<AppLocalStorage::ListRemoval> stale;
        const auto list = AppLocalStorage::getList(StorageKeys::todayInvoices);
        // Sales are added in time order, so when the oldest is not older
        // than today nothing is; reads filter by date in any case.
        if (!list.isEmpty() && dayOf(list.constFirst()) < today)
            for (const auto &element : list)
                if (const QDate day = dayOf(element); day.isValid() && day < today)
                    stale.append({StorageKeys::todayInvoices, element.id});
        return stale;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "today's list cannot be read:" << e.what();
        return std::nullopt;
    }
}

// Adds an accepted or queued sale to today's list (dropping the days before
// it) and gives its element id; none when the write failed (logged).
std::optional<qint64> appendToToday(const Json &sale)
{
    const QDate day = saleDate(sale);
    const auto stale = staleOfToday();
    if (!day.isValid() || !stale) {
        qCWarning(lcStore) << "a sale without a readable date, or today's list unreadable: not added to today's list";
        return std::nullopt;
    }
    try {
        if (const auto ids = AppLocalStorage::changeLists({{StorageKeys::todayInvoices, dumpOf(sale), day.toString(Qt::ISODate)}}, *stale))
            return ids->constFirst();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "today's list could not be updated:" << e.what();
    }
    return std::nullopt;
}

QString storeTag()
{
    const auto store = InvoiceRepository::signedInStore();
    return store ? QString::number(*store) : QString();
}

// Queues the sale under the signed-in store; none when the store refused.
std::optional<qint64> appendToQueue(const Json &sale)
{
    try {
        return AppLocalStorage::appendToList(StorageKeys::invoice, dumpOf(sale), storeTag());
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the offline queue could not be written:" << e.what();
        return std::nullopt;
    }
}

// Where a checkout's sale was journaled before its post left.
struct Journal
{
    qint64 queued = 0;              // its element in the offline queue
    std::optional<qint64> today;    // its element in today's list
};

// Writes the sale to the queue and to today's list in one write, so neither
// a crash nor a full disk leaves a queued sale out of the day's list. A sale
// journaled before (its card being charged, or refused with its approval)
// leaves that list in the same write.
// Throws QueueWriteError when the write did not land (nothing is posted
// then), QueueWriteUnconfirmed when whether it landed cannot be known.
Journal journal(const Json &json, const std::optional<JournaledSale> &from)
{
    const QString text = dumpOf(json);
    QList<AppLocalStorage::ListAppend> appends{{StorageKeys::invoice, text, storeTag()}};
    QList<AppLocalStorage::ListRemoval> stale;
    const QDate day = saleDate(json);
    // Today's list is a view of the day: when it cannot take the sale (no
    // readable date, an unreadable list) the sale is still queued.
    if (const auto old = staleOfToday(); day.isValid() && old) {
        appends.append({StorageKeys::todayInvoices, text, day.toString(Qt::ISODate)});
        stale = *old;
    } else {
        qCWarning(lcStore) << "the sale is queued without a line in today's list";
    }
    if (from)
        stale.append({from->list, from->id});
    const bool wasOpen = AppLocalStorage::isOpen();
    std::optional<QList<qint64>> ids;
    try {
        ids = AppLocalStorage::changeLists(appends, stale);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the offline queue could not be written:" << e.what();
    }
    if (!ids) {
        // Open before and closed now: the store could not be read back after
        // a failed commit, so the sale may yet be in the file.
        if (wasOpen && !AppLocalStorage::isOpen())
            throw QueueWriteUnconfirmed(InvoiceRepository::queueWriteUnconfirmed.toStdString());
        throw QueueWriteError(InvoiceRepository::queueWriteFailed.toStdString());
    }
    return Journal{ids->at(0), ids->size() > 1 ? std::optional<qint64>(ids->at(1)) : std::nullopt};
}

// Whether the sale carries a card approval: its card was charged.
bool cardCharged(const Invoice &sale)
{
    return !sale.approvalCode.value_or(QString()).trimmed().isEmpty()
           || !sale.transactionNo.value_or(QString()).trimmed().isEmpty();
}

// An entry of the list of refused sales.
Json refusedEntryOf(const Json &sale, const QString &message, int status)
{
    return Json{{"message", message.toStdString()},
                {"status", status},
                {"refused_at", QDateTime::currentDateTime().toString(Qt::ISODate).toStdString()},
                {"invoice", sale}};
}

// The QR text of an accepted reply ("invoice" -> "new_qr"), read leniently:
// a reply whose body has no readable QR still means the sale is posted.
std::optional<QString> qrOfReply(const ApiReply &reply)
{
    const Json &body = reply.body;
    if (!body.is_object() || !body.contains("invoice") || !body["invoice"].is_object())
        return std::nullopt;
    const Json &invoice = body["invoice"];
    if (!invoice.contains("new_qr") || !invoice["new_qr"].is_string())
        return std::nullopt;
    return Invoice::lastQrPart(toQString(invoice["new_qr"]));
}

// A reply to a sync request that refuses a sale in it rather than the
// request as a whole: a 4xx with a message. 401/403 (the session), 408 and
// 429 (the moment) are no verdict on a sale.
std::optional<QString> saleRefusal(const ApiReply &reply)
{
    if (reply.status < 400 || reply.status >= 500 || reply.status == 401 || reply.status == 403
        || reply.status == 408 || reply.status == 429)
        return std::nullopt;
    if (!reply.body->is_object() || !reply.body->contains("message") || !reply.body["message"].is_string())
        return std::nullopt;
    const QString message = toQString(reply.body["message"]).trimmed();
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

// One run of the synchronisation; owns itself through the continuations.
class SyncRun : public std::enable_shared_from_this<SyncRun>
{
public:
    explicit SyncRun(InvoiceFeedback feedback) : _fb(std::move(feedback)) { _promise.start(); }

    QFuture<void> future() { return _promise.future(); }

    void start()
    {
        QList<AppLocalStorage::ListElement> queue;
        try {
            queue = AppLocalStorage::getList(StorageKeys::invoice);
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the offline queue cannot be read:" << e.what();
            errorDialog();
            return finish();
        }
        if (queue.isEmpty()) {
            toast(InvoiceRepository::thereAreNoOfflineInvoices);
            return finish();
        }

        const auto store = InvoiceRepository::signedInStore();
        const QString mine = store ? QString::number(*store) : QString();
        int kept = 0;
        for (const auto &element : std::as_const(queue)) {
            // Another store's sales wait for that store. Sales queued with no
            // store known (or kept in the plain list form) go with this
            // signed-in session: the back office judges them by their shift.
            if (mine.isEmpty() || (!element.tag.isEmpty() && element.tag != mine)) {
                ++kept;
                continue;
            }
            try {
                const Invoice sale = Invoice::fromJson(parseElement(element));
                // A checkout is posting this one right now; its own reply decides.
                if (InvoiceRepository::isBeingSent(sale.invoiceNo.value_or(QString())))
                    continue;
                _waiting.append({element.id, sale.toJson(), element.tag});
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "a queued sale cannot be read and stays queued:" << e.what();
                ++kept;
            }
        }
        if (kept > 0)
            toast(tr(InvoiceRepository::offlineInvoicesKept) + QString::number(kept));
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
        const bool rest = _accepted >= waiting / InvoiceRepository::batchSize;
        const int count = rest ? waiting : InvoiceRepository::batchSize;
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
        ApiService::postApi(ApiPaths::url(InvoiceRepository::syncPath), Json{{"invoices", sales}})
            .then(qApp,
                  [self, ids, last, part](const ApiReply &reply) {
                      try {
                          self->answered(reply, ids, last, part);
                      } catch (const std::exception &e) {
                          qCCritical(lcStore) << "synchronisation stopped:" << e.what();
                          self->errorDialog();
                          self->finish();
                      }
                  })
            .onFailed(qApp, [self](const ApiException &e) {
                qCWarning(lcNetwork) << "synchronisation request failed:" << e.toString();
                self->errorDialog();
                self->finish();
            })
            .onFailed(qApp, [self] {
                qCWarning(lcNetwork) << "synchronisation request failed";
                self->errorDialog();
                self->finish();
            })
            .onCanceled(qApp, [self] {
                self->errorDialog();
                self->finish();
            });
    }

    void answered(const ApiReply &reply, const QList<qint64> &ids, bool last, bool part)
    {
        if (reply.status == 200 && reply.body->is_object())
            return accepted(ids, part);
        if (const auto refusal = saleRefusal(reply)) {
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
            toast(InvoiceRepository::syncFailed);
        else
            toast(tr(InvoiceRepository::synced) + QString::number(_uploaded) + tr(InvoiceRepository::tryAgainLater));
        reportRefused();
        finish();
    }

    void accepted(const QList<qint64> &ids, bool part)
    {
        if (!AppLocalStorage::removeFromList(StorageKeys::invoice, ids)) {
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
        const Json entry = refusedEntryOf(w->sale, message, status);
        if (!AppLocalStorage::moveListElement(StorageKeys::invoice, id, StorageKeys::refusedInvoices,
                                              dumpOf(entry), w->tag)) {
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
        QString text = tr(InvoiceRepository::invoicesRefused) + QString::number(_refused.size());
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
            toast(InvoiceRepository::invoicesUploaded);
        if (_fb.queueUploaded)
            _fb.queueUploaded();
        finish();
    }

    void finish()
    {
        if (_finished)
            return;
        _finished = true;
        g_syncing = false;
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
        qCInfo(lcStore) << "error dialog:" << InvoiceRepository::errorDialogDefault;
        if (_fb.errorDialog)
            _fb.errorDialog(InvoiceRepository::errorDialogDefault);
    }

    InvoiceFeedback _fb;
    QPromise<void> _promise;
    QList<Waiting> _waiting;
    QList<QList<qint64>> _parts;
    QList<Refused> _refused;
    int _accepted = 0; // requests of the usual schedule accepted
    int _uploaded = 0; // sales accepted
    bool _finished = false;
};

} // namespace

QString SentInvoice::refusalMessage() const
{
    if (reply && reply->body->is_object() && reply->body->contains("message") && reply->body["message"].is_string()
        && !reply->body["message"].get<std::string>().empty())
        return toQString(reply->body["message"]).trimmed();
    return InvoiceRepository::thereWasAnError;
}

bool InvoiceRepository::isBeingSent(const QString &invoiceNo)
{
    return !invoiceNo.isEmpty() && sendsInFlight().contains(invoiceNo);
}

InvoiceRepository::InvoiceRepository(InvoiceFeedback feedback) : _feedback(std::move(feedback)) {}

bool InvoiceRepository::isSyncing()
{
    return g_syncing;
}

qsizetype InvoiceRepository::queuedForSignedInStore()
{
    const auto store = signedInStore();
    const QString mine = store ? QString::number(*store) : QString();
    qsizetype n = 0;
    for (const auto &element : AppLocalStorage::getList(StorageKeys::invoice))
        if (element.tag.isEmpty() || element.tag == mine)
            ++n;
    return n;
}

std::optional<qint64> InvoiceRepository::signedInStore()
{
    try {
        const auto user = AppLocalStorage::getMap();
        if (user && user->contains("store_id") && (*user)["store_id"].is_number_integer())
            return (*user)["store_id"].get<qint64>();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the stored session cannot be read:" << e.what();
    }
    return std::nullopt;
}

QFuture<SentInvoice> InvoiceRepository::sendInvoice(const Invoice &sale, const std::optional<JournaledSale> &journaled)
{
    const QString number = sale.invoiceNo.value_or(QString());
    if (auto follower = followSendInFlight(number))
        return *follower;
    auto promise = std::make_shared<QPromise<SentInvoice>>();
    promise->start();
    Json json;
    Journal written;
    try {
        json = sale.toJson();
        // Journaled before anything leaves: a crash from here on leaves the
        // sale in the queue or on the back office.
        written = journal(json, journaled);
        // Its numbers are given out from here on (a crash before this line
        // leaves them in the journal, where the next start finds them).
        if (sale.invoiceNo && !InvoiceRepository().noteGivenOut(*sale.invoiceNo, sale.orderNo))
            qCWarning(lcStore) << "the numbers of a journaled sale could not be noted";
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return promise->future();
    }
    qCDebug(lcNetwork) << "invoice:" << json.size() << "fields"; // never its content: customer and card data
    if (!number.isEmpty())
        sendsInFlight().insert(number, {});
    const auto finish = [promise, number](SentInvoice out) {
        promise->addResult(std::move(out));
        promise->finish();
        settleFollowers(number, promise->future());
    };
    const auto keep = [finish, sale](const std::optional<ApiReply> &reply) {
        qCInfo(lcStore) << "----------invoice is kept in the offline queue----------";
        finish(SentInvoice{sale, SentInvoice::Outcome::Kept, reply, std::nullopt});
    };

    if (!connectivity().isOnline()) {
        keep(std::nullopt);
        return promise->future();
    }

    ApiService::postApi(ApiPaths::url(invoicePath), json)
        .then(qApp,
              [sale, written, finish, keep](const ApiReply &reply) {
                  // Nothing may escape from here: the failure handlers below
                  // would answer a second time.
                  try {
                      if (reply.status >= 200 && reply.status < 300 && reply.body->is_object()) {
                          SentInvoice out{sale, SentInvoice::Outcome::Accepted, reply, std::nullopt};
                          out.sale.zatcaQR = qrOfReply(reply);
                          try {
                              out.model = invoice_model::InvoiceModel::fromJson(reply.body);
                          } catch (const std::exception &e) {
                              qCWarning(lcNetwork) << "the accepted sale's reply cannot be read:" << e.what();
                          }
                          // Posted: out of the queue in one write, today's line
                          // taking the server's QR in the same write. Should it
                          // fail, a later sync repeats the sale harmlessly.
                          QList<AppLocalStorage::ListAppend> qr;
                          QList<AppLocalStorage::ListRemoval> gone{{StorageKeys::invoice, written.queued}};
                          if (written.today && out.sale.zatcaQR) {
                              const Json posted = out.sale.toJson();
                              if (const QDate day = saleDate(posted); day.isValid()) {
                                  qr.append({StorageKeys::todayInvoices, dumpOf(posted), day.toString(Qt::ISODate)});
                                  gone.append({StorageKeys::todayInvoices, *written.today});
                              }
                          }
                          if (!AppLocalStorage::changeLists(qr, gone))
                              qCWarning(lcStore) << "a posted sale could not leave the offline queue";
                          return finish(std::move(out));
                      }
                      if (const auto refusal = saleRefusal(reply)) {
                          // The back office says why it did not keep the sale:
                          // it leaves the queue and today's list, the cart goes back.
                          qCWarning(lcNetwork) << "the sale was refused with status" << reply.status;
                          QList<AppLocalStorage::ListRemoval> gone{{StorageKeys::invoice, written.queued}};
                          if (written.today)
                              gone.append({StorageKeys::todayInvoices, *written.today});
                          if (cardCharged(sale)) {
                              // Its card is charged: the sale stays on record with
                              // its approval, among the refused sales, never only
                              // in a cart that may be cleared or changed.
                              const auto entry = AppLocalStorage::changeLists(
                                  {{StorageKeys::refusedInvoices, dumpOf(refusedEntryOf(sale.toJson(), *refusal, reply.status)),
                                    storeTag()}},
                                  gone);
                              if (!entry) {
                                  qCCritical(lcStore) << "a refused card sale could not be set aside; it stays queued";
                                  return keep(reply);
                              }
                              SentInvoice out{sale, SentInvoice::Outcome::Refused, reply, std::nullopt};
                              out.refusedEntry = entry->constFirst();
                              return finish(std::move(out));
                          }
                          if (!AppLocalStorage::changeLists({}, gone)) {
                              qCCritical(lcStore) << "a refused sale could not leave the offline queue; it is kept";
                              return keep(reply);
                          }
                          return finish(SentInvoice{sale, SentInvoice::Outcome::Refused, reply, std::nullopt});
                      }
                      // A 5xx (perhaps after storing it), a portal's page, a
                      // refusal without a reason: nothing proves it was not kept.
                      qCWarning(lcNetwork) << "a" << reply.status
                                           << "reply proves nothing; the sale stays queued";
                      keep(reply);
                  } catch (const std::exception &e) {
                      qCWarning(lcStore) << "after the post:" << e.what() << "; the sale stays queued";
                      keep(reply);
                  }
              })
        .onFailed(qApp, [keep](const ApiException &e) {
            // No reply at all: it may have landed, so it stays queued.
            qCWarning(lcNetwork) << "the sale could not be posted and stays queued:" << e.toString();
            keep(std::nullopt);
        })
        .onFailed(qApp, [keep] {
            qCWarning(lcNetwork) << "the sale could not be posted and stays queued";
            keep(std::nullopt);
        })
        .onCanceled(qApp, [keep] {
            qCWarning(lcNetwork) << "the post was abandoned; the sale stays queued";
            keep(std::nullopt);
        });
    return promise->future();
}

JournaledSale InvoiceRepository::journalCharging(const Invoice &sale)
{
    std::optional<qint64> id;
    try {
        id = AppLocalStorage::appendToList(StorageKeys::chargingInvoices, dumpOf(sale.toJson()), storeTag());
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the card sale could not be journaled:" << e.what();
    }
    if (!id)
        throw QueueWriteError(queueWriteFailed.toStdString());
    if (sale.invoiceNo && !InvoiceRepository().noteGivenOut(*sale.invoiceNo, sale.orderNo))
        qCWarning(lcStore) << "the numbers of a card sale being charged could not be noted";
    return JournaledSale{StorageKeys::chargingInvoices, *id};
}

bool InvoiceRepository::dropCharging(qint64 id)
{
    const bool dropped = AppLocalStorage::removeFromList(StorageKeys::chargingInvoices, {id});
    if (!dropped)
        qCWarning(lcStore) << "a card sale the terminal did not charge stays journaled";
    return dropped;
}

bool InvoiceRepository::setAsideCharged(const Invoice &sale, const JournaledSale &journaled, const QString &message)
{
    try {
        return AppLocalStorage::moveListElement(journaled.list, journaled.id, StorageKeys::refusedInvoices,
                                                dumpOf(refusedEntryOf(sale.toJson(), message, 0)), storeTag())
            .has_value();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a charged sale could not be set aside:" << e.what();
        return false;
    }
}

qsizetype InvoiceRepository::recoverCharging()
{
    noteJournaledNumbers();
    qsizetype moved = 0;
    QList<AppLocalStorage::ListElement> charging;
    try {
        charging = AppLocalStorage::getList(StorageKeys::chargingInvoices);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the card sales being charged cannot be read:" << e.what();
        return 0;
    }
    for (const auto &element : std::as_const(charging)) {
        try {
            const Json sale = parseElement(element);
            if (AppLocalStorage::moveListElement(StorageKeys::chargingInvoices, element.id, StorageKeys::refusedInvoices,
                                                 dumpOf(refusedEntryOf(sale, cardAnswerUnknown, 0)),
                                                 element.tag))
                ++moved;
            else
                qCWarning(lcStore) << "a card sale whose terminal answer was lost could not be set aside";
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "a card sale being charged cannot be read and stays journaled:" << e.what();
        }
    }
    if (moved > 0)
        qCWarning(lcStore) << moved << "card sales lost their terminal answer; they wait among the refused sales";
    return moved;
}

bool InvoiceRepository::saveInvoices(const Invoice &sale, const QString &key)
{
    bool ok = false;
    if (key == StorageKeys::invoice) {
        ok = appendToQueue(sale.toJson()).has_value();
    } else if (key == StorageKeys::todayInvoices) {
        ok = appendToToday(sale.toJson()).has_value();
    } else {
        try {
            ok = AppLocalStorage::appendToList(key, dumpOf(sale.toJson())).has_value();
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the list could not be written:" << e.what();
        }
    }
    if (!ok && _feedback.toast)
        _feedback.toast(tryAgain);
    return ok;
}

QList<Invoice> InvoiceRepository::getCachedInvoices(const QString &key) const
{
    const bool today = key == StorageKeys::todayInvoices;
    const QDate now = QDate::currentDate();
    QList<Invoice> out;
    const auto list = AppLocalStorage::getList(key);
    for (const auto &element : list) {
        const Json json = parseElement(element);
        if (today) {
            const QDate day = saleDate(json);
            if (!day.isValid())
                throw DataFormatError("data format error: a sale of today's list has no readable \"invoice_date\"");
            if (day < now) // a later day stays: the clock went back after it
                continue;
        }
        out.append(Invoice::fromJson(json));
    }
    return out;
}

QFuture<void> InvoiceRepository::syncInvoices()
{
    if (g_syncing) {
        // A second press while requests are out would post the same sales twice.
        qCInfo(lcStore) << "a synchronisation is already running";
        QPromise<void> ready;
        ready.start();
        ready.finish();
        return ready.future();
    }
    g_syncing = true;
    auto run = std::make_shared<SyncRun>(_feedback);
    QFuture<void> done = run->future();
    run->start();
    return done;
}

QList<RefusedInvoice> InvoiceRepository::getRefusedInvoices() const
{
    QList<RefusedInvoice> out;
    for (const auto &element : AppLocalStorage::getList(StorageKeys::refusedInvoices)) {
        const Json entry = parseElement(element);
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

namespace {

// Puts refused sales back into the offline queue, each in one write; the
// ids of those moved.
QList<qint64> requeueRefused(const QList<qint64> &ids)
{
    QList<qint64> moved;
    QList<AppLocalStorage::ListElement> refused;
    try {
        refused = AppLocalStorage::getList(StorageKeys::refusedInvoices);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the refused sales cannot be read:" << e.what();
        return moved;
    }
    for (const auto &element : std::as_const(refused)) {
        if (!ids.isEmpty() && !ids.contains(element.id))
            continue;
        try {
            const Json entry = parseElement(element);
            if (!entry.is_object() || !entry.contains("invoice") || !entry["invoice"].is_object())
                continue;
            // A card whose terminal answer is unknown goes up only when a
            // person says it was charged, never with all the others.
            if (ids.isEmpty() && entry.contains("message") && entry["message"] == InvoiceRepository::cardAnswerUnknown.toStdString())
                continue;
            if (AppLocalStorage::moveListElement(StorageKeys::refusedInvoices, element.id, StorageKeys::invoice,
                                                 dumpOf(entry["invoice"]), element.tag))
                moved.append(element.id);
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "a refused sale could not be put back in the queue:" << e.what();
        }
    }
    return moved;
}

} // namespace

QFuture<bool> InvoiceRepository::retryRefusedInvoice(qint64 id)
{
    if (requeueRefused({id}).isEmpty())
        return QtFuture::makeReadyFuture(false);
    return syncInvoices().then([] { return true; });
}

QFuture<bool> InvoiceRepository::retryRefusedInvoices()
{
    if (requeueRefused({}).isEmpty())
        return QtFuture::makeReadyFuture(false);
    return syncInvoices().then([] { return true; });
}

bool InvoiceRepository::discardRefusedInvoice(qint64 id)
{
    qCInfo(lcStore) << "a refused sale is discarded at the cashier's request";
    return AppLocalStorage::removeFromList(StorageKeys::refusedInvoices, {id});
}

// ---- Invoice lists, credit payments and coupon check ----

#include "core/dto/credit_payment_dto.h"
#include "core/model/coupon.h"
#include "core/model/credit_invoice.h"
#include "core/model/init/init.h"
#include "core/utils/app_globals.h"

QFuture<QList<CreditInvoice>> InvoiceRepository::getInvoices(bool credit, const std::optional<Init> &initData)
{
    QUrlQuery params;
    if (credit) {
        // Without the store the query would ask for every store's credit.
        if (!initData || !initData->store || !initData->store->id)
            return QtFuture::makeExceptionalFuture<QList<CreditInvoice>>(std::make_exception_ptr(
                InvoiceListError("The store's start-up data is not loaded; the credit invoices cannot be listed.")));
        params.addQueryItem(QStringLiteral("payment_status"), QStringLiteral("0,3"));
        params.addQueryItem(QStringLiteral("stores"), QString::number(*initData->store->id));
    } else {
        const auto &session = AppGlobals::currentUser;
        if (!session || !session->user || !session->user->shiftId) {
            // Without "shift_id" the back office would list more than the shift.
            qCInfo(lcNetwork) << "no open shift: the shift's invoice list is empty";
            return QtFuture::makeReadyFuture(QList<CreditInvoice>());
        }
        params.addQueryItem(QStringLiteral("shift_id"), QString::number(*session->user->shiftId));
    }
    return ApiService::getApi(ApiPaths::url(invoiceListPath), params)
        .then(qApp,
              [](const ApiReply &reply) {
                  qCDebug(lcNetwork) << "invoice list:" << reply.status << reply.bytes << "bytes";
                  if (reply.status != 200)
                      return QList<CreditInvoice>();
                  try {
                      return CreditInvoices::fromReply(reply.body);
                  } catch (const std::exception &e) {
                      qCWarning(lcNetwork) << "the invoice list cannot be read:" << e.what();
                      return QList<CreditInvoice>();
                  }
              })
        .onFailed(qApp, [] {
            qCWarning(lcNetwork) << "the invoice list could not be loaded:" << errorText(std::current_exception());
            return QList<CreditInvoice>();
        });
}

QFuture<std::optional<ApiReply>> InvoiceRepository::payCredit(const Json &payment)
{
    if (!connectivity().isOnline())
        return QtFuture::makeReadyFuture(std::optional<ApiReply>());
    return ApiService::postApi(ApiPaths::url(payCreditPath), payment)
        .then(qApp,
              [](const ApiReply &reply) {
                  qCDebug(lcNetwork) << "credit payment reply:" << reply.status;
                  return std::optional<ApiReply>(reply);
              })
        .onFailed(qApp, [] {
            // Not repeated: the payment may have landed.
            qCWarning(lcNetwork) << "the credit payment got no reply:" << errorText(std::current_exception());
            return std::optional<ApiReply>();
        });
}

QFuture<std::optional<ApiReply>> InvoiceRepository::payCredit(const CreditPaymentDTO &payment,
                                                              const CreditInvoice &invoice)
{
    if (const auto refusal = payment.refusal(invoice))
        return QtFuture::makeExceptionalFuture<std::optional<ApiReply>>(
            std::make_exception_ptr(CreditPaymentRefused(refusal->toStdString())));
    return payCredit(payment.toJson());
}

QFuture<std::optional<Coupon>> InvoiceRepository::applyCoupon(const QString &code) const
{
    const InvoiceFeedback feedback = _feedback;
    // A coupon is the back office's to confirm: without it the cashier is
    // told, and the sale goes on at its full price.
    const auto unreachable = [feedback] {
        if (feedback.toast)
            feedback.toast(couponNeedsConnection);
        return std::optional<Coupon>();
    };
    if (!connectivity().isOnline())
        return QtFuture::makeReadyFuture(unreachable());
    QUrlQuery params;
    ApiService::addLiteralQueryItem(params, QStringLiteral("code"), code);
    const auto store = signedInStore();
    params.addQueryItem(QStringLiteral("store"), store ? QString::number(*store) : QString());
    const auto failed = [feedback](const QString &why) {
        qCWarning(lcNetwork) << "the coupon check failed:" << why;
        if (feedback.errorDialog)
            feedback.errorDialog(errorDialogDefault);
        return std::optional<Coupon>();
    };
    return ApiService::getApi(ApiPaths::url(checkCodePath), params)
        .then(qApp,
              [failed](const ApiReply &reply) {
                  qCDebug(lcNetwork) << "coupon reply:" << reply.status;
                  try {
                      return std::optional<Coupon>(Coupon::fromJson(reply.body));
                  } catch (const std::exception &e) {
                      return failed(QString::fromUtf8(e.what()));
                  }
              })
        .onFailed(qApp,
                  [unreachable](const ApiException &e) {
                      qCWarning(lcNetwork) << "the coupon could not be checked:" << e.toString();
                      return unreachable();
                  })
        .onFailed(qApp, [failed] { return failed(errorText(std::current_exception())); });
}

// ---- Bookkeeping: numbers, suspended carts and print settings ------------

#include "core/repository/invoice_numbering.h"

namespace {

// The stored list as it is, entries unread: an entry that cannot be read
// stays in it untouched. Throws when the text itself is not a JSON list.
Json readPendingList()
{
    const QString text = AppLocalStorage::getText(StorageKeys::pendingInvoice, StorageKeys::Defaults::pendingInvoice);
    Json list = JsonRead::parseText(text, "the suspended carts");
    JsonRead::requireArray(list, "the suspended carts");
    return list;
}

bool writePendingList(const Json &list)
{
    return AppLocalStorage::saveData(StorageKeys::pendingInvoice, QString::fromStdString(list.dump()));
}

} // namespace

std::optional<QString> InvoiceRepository::getInvoiceNo()
{
    const QVariant stored = AppLocalStorage::getData(StorageKeys::invoiceNumber);
    _invoiceNo = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
    qCDebug(lcStore).noquote() << "invoice number:" << _invoiceNo.value_or(QStringLiteral("none"));
    return _invoiceNo;
}

void InvoiceRepository::saveInvoiceNo(const QString &number)
{
    if (!AppLocalStorage::saveData(StorageKeys::invoiceNumber, number))
        throw StorageError(invoiceNumberNotStored.toStdString());
    _invoiceNo = number;
}

namespace {

Json readUsedNumbers()
{
    try {
        const QString text = AppLocalStorage::getText(StorageKeys::usedInvoiceNumbers, QStringLiteral("{}"));
        Json used = SafeJson::parse(text);
        if (used.is_object())
            return used;
        qCWarning(lcStore) << "the highest invoice numbers given out cannot be read; they are written anew";
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the highest invoice numbers given out cannot be read:" << e.what();
    }
    return Json::object();
}

// `used` with `number` noted as its series' highest when it is ahead.
Json withUsed(Json used, const QString &number)
{
    const QString series = InvoiceNumbering::series(number);
    if (series.isEmpty())
        return used;
    const std::string key = series.toStdString();
    if (!used.contains(key) || !used[key].is_string() || InvoiceNumbering::isAhead(number, toQString(used[key])))
        used[key] = number.toStdString();
    return used;
}

} // namespace

std::optional<QString> InvoiceRepository::highestUsedInvoiceNo(const QString &number)
{
    const Json used = readUsedNumbers();
    const std::string key = InvoiceNumbering::series(number).toStdString();
    if (key.empty() || !used.contains(key) || !used[key].is_string())
        return std::nullopt;
    return toQString(used[key]);
}

namespace {
// Numbers given out by this run that could not be noted on disk, by series:
// they hold until the next start notes them from the journal.
Json &givenOutThisRun()
{
    static Json given = Json::object();
    return given;
}
} // namespace

QString InvoiceRepository::nextInvoiceNo(const std::optional<QString> &serverLast)
{
    const QString last = getInvoiceNo().value_or(serverLast.value_or(firstInvoiceBase));
    QString next = InvoiceNumbering::next(last);
    const Json &run = givenOutThisRun();
    const std::string series = InvoiceNumbering::series(next).toStdString();
    const std::optional<QString> thisRun =
        run.contains(series) && run[series].is_string() ? std::optional<QString>(toQString(run[series])) : std::nullopt;
    // Never a number this machine gave out before (a sign-out forgets the
    // stored one; the start-up data may be older than the last sale), nor
    // one the back office already holds.
    for (const std::optional<QString> &floor : {highestUsedInvoiceNo(next), thisRun, serverLast})
        if (floor && InvoiceNumbering::sameSeries(*floor, next) && !InvoiceNumbering::isAhead(next, *floor))
            next = InvoiceNumbering::next(*floor);
    return next;
}

bool InvoiceRepository::noteGivenOut(const QString &number, std::optional<qint64> orderNo)
{
    QList<std::pair<QString, QVariant>> values;
    const std::optional<QString> stored = getInvoiceNo();
    if (!stored || *stored == number || InvoiceNumbering::isAhead(number, *stored)
        || !InvoiceNumbering::sameSeries(number, *stored))
        values.append({StorageKeys::invoiceNumber, number});
    const Json used = readUsedNumbers();
    const Json noted = withUsed(used, number);
    if (noted != used)
        values.append({StorageKeys::usedInvoiceNumbers, QString::fromStdString(noted.dump())});
    if (orderNo && *orderNo > getOrderNo())
        values.append({StorageKeys::orderNumber, QVariant::fromValue<qint64>(*orderNo)});
    if (values.isEmpty())
        return true;
    if (!AppLocalStorage::saveDataWith(values, [] { return true; })) {
        givenOutThisRun() = withUsed(givenOutThisRun(), number);
        return false;
    }
    _invoiceNo = getInvoiceNo();
    return true;
}

QString InvoiceRepository::takeNextInvoiceNo(const std::optional<QString> &serverLast)
{
    const QString next = nextInvoiceNo(serverLast);
    if (!noteGivenOut(next))
        throw StorageError(invoiceNumberNotStored.toStdString());
    return next;
}

void InvoiceRepository::noteJournaledNumbers()
{
    Json used = readUsedNumbers();
    const Json before = used;
    const auto note = [&used](const Json &sale) {
        if (sale.is_object() && sale.contains("invoice_no") && sale["invoice_no"].is_string())
            used = withUsed(used, toQString(sale["invoice_no"]));
    };
    for (const QString &key : {StorageKeys::invoice, StorageKeys::chargingInvoices, StorageKeys::todayInvoices,
                               StorageKeys::refusedInvoices}) {
        try {
            for (const auto &element : AppLocalStorage::getList(key)) {
                const Json json = SafeJson::parse(element.item);
                note(key == StorageKeys::refusedInvoices && json.is_object() && json.contains("invoice") ? json["invoice"] : json);
            }
        } catch (const std::exception &e) {
            qCWarning(lcStore).noquote() << "the numbers in" << key << "cannot be read:" << e.what();
        }
    }
    if (used != before && !AppLocalStorage::saveData(StorageKeys::usedInvoiceNumbers, QString::fromStdString(used.dump())))
        qCWarning(lcStore) << "the invoice numbers of journaled sales could not be noted";
}

qint64 InvoiceRepository::getOrderNo() const
{
    return AppLocalStorage::getInt(StorageKeys::orderNumber, StorageKeys::Defaults::orderNumber);
}

void InvoiceRepository::incrementOrderNo()
{
    if (!AppLocalStorage::saveData(StorageKeys::orderNumber, QVariant::fromValue<qint64>(getOrderNo() + 1)))
        throw StorageError(orderNumberNotStored.toStdString());
}

void InvoiceRepository::resetOrderNo()
{
    if (!AppLocalStorage::removeData(StorageKeys::orderNumber))
        qCWarning(lcStore) << "the order number could not be removed";
}

QList<PendingInvoice> InvoiceRepository::getPendingInvoices()
{
    const Json list = readPendingList();
    QList<PendingInvoice> carts;
    qsizetype unreadable = 0;
    for (const Json &entry : list) {
        try {
            carts.append(PendingInvoice::fromJson(entry));
        } catch (const std::exception &e) {
            // Kept where it is: a person decides about it, never a reader.
            ++unreadable;
            qCWarning(lcStore) << "a suspended cart cannot be read and is kept as stored:" << e.what();
        }
    }
    _pendingInvoices = carts;
    _unreadablePendingInvoices = unreadable;
    return carts;
}

bool InvoiceRepository::savePendingInvoices(const PendingInvoice &cart)
{
    syncOrders(cart);
    try {
        Json list = readPendingList();
        list.push_back(cart.toJson());
        // A list whose text cannot be read is not overwritten: the carts in it stay.
        if (!writePendingList(list)) {
            qCWarning(lcStore) << "the suspended cart could not be stored";
            return false;
        }
        _pendingInvoices.append(cart);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the suspended cart could not be stored:" << e.what();
        return false;
    }
}

QList<PendingInvoice> InvoiceRepository::removePendingInvoice(const PendingInvoice &cart)
{
    Json list = readPendingList();
    const Json wanted = cart.toJson();
    for (auto it = list.begin(); it != list.end(); ++it) {
        bool same = false;
        try {
            same = PendingInvoice::fromJson(*it).toJson() == wanted;
        } catch (const std::exception &) {
            // An unreadable entry is never the cart asked for.
        }
        if (same) {
            list.erase(it);
            if (!writePendingList(list))
                throw StorageError("the suspended carts could not be stored");
            break;
        }
    }
    return getPendingInvoices();
}

void InvoiceRepository::syncOrders(const PendingInvoice &cart)
{
    if (!connectivity().isOnline())
        return;
    Json body;
    try {
        body = cart.toInv().toJson();
    } catch (const std::exception &e) {
        qCWarning(lcNetwork) << "the suspended cart cannot be reported:" << e.what();
        return;
    }
    ApiService::postApi(ApiPaths::url(syncOrdersPath), body)
        .then(QtFuture::Launch::Sync,
              [](const ApiReply &reply) {
                  // The body may carry customer data: only its status is logged.
                  qCWarning(lcNetwork) << "suspended cart reported, status" << reply.status;
              })
        .onFailed([](const std::exception &e) {
            qCWarning(lcNetwork) << "the suspended cart could not be reported:" << e.what();
        });
}

QList<bool> InvoiceRepository::getInvoiceSettings()
{
    const QString text = AppLocalStorage::getText(StorageKeys::invoiceSettings, QStringLiteral("[]"));
    const Json list = JsonRead::parseText(text, "the invoice settings");
    JsonRead::requireArray(list, "the invoice settings");
    QList<bool> switches;
    for (const Json &e : list) {
        if (!e.is_boolean())
            JsonRead::detail::wrongKind("invoice_settings", "a list of booleans", e);
        switches.append(e.get<bool>());
    }
    // Readers index the list up to 13: it always has the 14 entries.
    switches.resize(StorageKeys::Defaults::invoiceSettingsCount, false);
    _invoiceSettings = switches;
    return switches;
}

bool InvoiceRepository::saveInvoiceSettings(const QList<bool> &switches)
{
    QStringList parts;
    for (bool on : switches)
        parts.append(on ? QStringLiteral("true") : QStringLiteral("false"));
    _invoiceSettings = switches;
    return AppLocalStorage::saveData(StorageKeys::invoiceSettings,
                                     QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

PaperSize InvoiceRepository::getPaperSize() const
{
    const qint64 stored = AppLocalStorage::getInt(StorageKeys::paperSize, StorageKeys::Defaults::paperSize);
    qCDebug(lcStore) << "paper size:" << stored;
    if (stored == 0)
        return PaperSize::a4;
    if (stored == 3)
        return PaperSize::mm80;
    return PaperSize::mm58;
}

qint64 InvoiceRepository::storedPaperSize(PaperSize size)
{
    switch (size) {
    case PaperSize::a4: return 0;
    case PaperSize::mm80: return 3;
    case PaperSize::mm58: break;
    }
    return 1;
}

bool InvoiceRepository::savePaperSize(PaperSize size)
{
    return AppLocalStorage::saveData(StorageKeys::paperSize, QVariant::fromValue<qint64>(storedPaperSize(size)));
}

qint64 InvoiceRepository::getPrintCount() const
{
    return AppLocalStorage::getInt(StorageKeys::printCount, StorageKeys::Defaults::printCount);
}

bool InvoiceRepository::savePrintCount(qint64 copies)
{
    return AppLocalStorage::saveData(StorageKeys::printCount, QVariant::fromValue<qint64>(copies));
}

std::optional<qsizetype> InvoiceRepository::clearInvoicesData()
{
    // The number given out last stays known as used (a store written before
    // the highest numbers were kept has it only under "invoice_number").
    bool numberKept = true;
    if (const auto last = getInvoiceNo()) {
        const Json used = readUsedNumbers();
        const Json noted = withUsed(used, *last);
        numberKept = noted == used
                     || AppLocalStorage::saveData(StorageKeys::usedInvoiceNumbers, QString::fromStdString(noted.dump()));
        if (!numberKept)
            qCWarning(lcStore) << "the last invoice number could not be noted; it stays stored";
    }
    QStringList keys{StorageKeys::pendingInvoice, StorageKeys::todayInvoices};
    if (numberKept)
        keys.prepend(StorageKeys::invoiceNumber);
    for (const QString &key : std::as_const(keys))
        if (!AppLocalStorage::removeData(key))
            qCWarning(lcStore).noquote() << "could not remove" << key << "at sign-out";
    _invoiceSettings.clear();
    _pendingInvoices.clear();
    _invoiceNo.reset();

    // A queue that cannot be read counts as holding sales: nothing may discard it.
    // Read only: the stored queue is left exactly as it is.
    std::optional<qsizetype> queued;
    const QVariant stored = AppLocalStorage::getData(StorageKeys::invoice);
    if (!stored.isValid()) {
        queued = 0;
    } else {
        const Json queue = SafeJson::parse(stored.toString());
        if (queue.is_array())
            queued = qsizetype(queue.size());
        else
            qCWarning(lcStore) << "the offline queue cannot be read; it is kept";
    }
    if (queued && *queued == 0)
        AppLocalStorage::removeData(StorageKeys::invoice);
    return queued;
}
