#include "core/repository/offline_queue.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <memory>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/model/json_reader.h"
#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "core/repository/customers_repository.h"
#include "core/repository/invoice_numbers.h"
#include "core/repository/sale_lists.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/tables_repository.h"
#include "core/session/session.h"

// The sends not yet answered, by invoice number, each with the callers that
// handed the same sale over again meanwhile (a second press of the pay
// button): they get the first send's outcome instead of a second post, a
// second queued copy and a second line in today's list. One per session.
struct SalesInFlight
{
    using Follower = std::shared_ptr<QPromise<SentInvoice>>;
    QHash<QString, QList<Follower>> sends;

    static std::shared_ptr<SalesInFlight> of(Session &session)
    {
        std::shared_ptr<SalesInFlight> &held = session.runs().salesInFlight;
        if (!held)
            held = std::make_shared<SalesInFlight>();
        return held;
    }

    // A future that follows the running send of this sale; none when none runs.
    std::optional<QFuture<SentInvoice>> follow(const QString &number)
    {
        const auto running = sends.find(number);
        if (number.isEmpty() || running == sends.end())
            return std::nullopt;
        qCInfo(lcNetwork) << "the sale is already being sent; the second send waits for the first";
        auto follower = std::make_shared<QPromise<SentInvoice>>();
        follower->start();
        running->append(follower);
        return follower->future();
    }

    // The send of this sale has finished with `outcome`: its followers get the same.
    void settle(const QString &number, QFuture<SentInvoice> outcome)
    {
        if (number.isEmpty())
            return;
        const QList<Follower> followers = sends.take(number);
        for (const Follower &follower : followers) {
            try {
                follower->addResult(outcome.result());
            } catch (...) {
                follower->setException(std::current_exception());
            }
            follower->finish();
        }
    }
};

namespace {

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
Journal journal(Session &session, const Json &json, const std::optional<JournaledSale> &from)
{
    LocalStore &store = session.store();
    const QString text = SaleLists::dumpOf(json);
    QList<LocalStore::ListAppend> appends{{StorageKeys::invoice, text, SaleLists::storeTag(store)}};
    QList<LocalStore::ListRemoval> stale;
    const QDate day = SaleLists::saleDate(json);
    // Today's list is a view of the day: when it cannot take the sale (no
    // readable date, an unreadable list) the sale is still queued.
    if (const auto old = SaleLists::staleOfToday(store, session.clock().today()); day.isValid() && old) {
        appends.append({StorageKeys::todayInvoices, text, day.toString(Qt::ISODate)});
        stale = *old;
    } else {
        qCWarning(lcStore) << "the sale is queued without a line in today's list";
    }
    if (from)
        stale.append({from->list, from->id});
    const bool wasOpen = store.isOpen();
    std::optional<QList<qint64>> ids;
    try {
        ids = store.changeLists(appends, stale);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the offline queue could not be written:" << e.what();
    }
    if (!ids) {
        // Open before and closed now: the store could not be read back after
        // a failed commit, so the sale may yet be in the file.
        if (wasOpen && !store.isOpen())
            throw QueueWriteUnconfirmed(OfflineQueue::queueWriteUnconfirmed.toStdString());
        throw QueueWriteError(OfflineQueue::queueWriteFailed.toStdString());
    }
    return Journal{ids->at(0), ids->size() > 1 ? std::optional<qint64>(ids->at(1)) : std::nullopt};
}

// Whether the journaled record is still in its list (true when the list
// cannot be read: the send then books as usual).
bool stillJournaled(LocalStore &store, const JournaledSale &record)
{
    try {
        const QList<LocalStore::ListElement> list = store.getList(record.list);
        return std::any_of(list.cbegin(), list.cend(), [&](const LocalStore::ListElement &e) { return e.id == record.id; });
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a journaled sale's list cannot be read:" << e.what();
        return true;
    }
}

// Whether the sale carries a card approval: its card was charged.
bool cardCharged(const Invoice &sale)
{
    return !sale.approvalCode.value_or(QString()).trimmed().isEmpty()
           || !sale.transactionNo.value_or(QString()).trimmed().isEmpty();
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

// Journals the sale before anything leaves (a crash from here on leaves it
// in the queue or on the back office), then notes its numbers as given out
// (a crash before that leaves them in the journal, where the next start
// finds them). Throws as `journal` does.
Journal journalBeforePost(Session &session, const Invoice &sale, const Json &json, const std::optional<JournaledSale> &from)
{
    const Journal written = journal(session, json, from);
    if (sale.invoiceNo && !InvoiceNumberStore(session.store()).noteGivenOut(*sale.invoiceNo, sale.orderNo))
        qCWarning(lcStore) << "the numbers of a journaled sale could not be noted";
    return written;
}

// The back office holds the sale: out of the queue in one write, today's
// line taking the server's QR in the same write. Should the write fail, a
// later sync repeats the sale harmlessly.
SentInvoice acceptedSale(Session &session, const Invoice &sale, const Journal &written, const ApiReply &reply)
{
    SentInvoice out{sale, SentInvoice::Outcome::Accepted, reply, std::nullopt, std::nullopt};
    out.sale.zatcaQR = qrOfReply(reply);
    try {
        out.model = invoice_model::InvoiceModel::fromJson(reply.body);
    } catch (const std::exception &e) {
        qCWarning(lcNetwork) << "the accepted sale's reply cannot be read:" << e.what();
    }
    LocalStore &store = session.store();
    QList<LocalStore::ListAppend> qr;
    QList<LocalStore::ListRemoval> gone{{StorageKeys::invoice, written.queued}};
    if (written.today && out.sale.zatcaQR) {
        const Json posted = out.sale.toJson(session.language);
        if (const QDate day = SaleLists::saleDate(posted); day.isValid()) {
            qr.append({StorageKeys::todayInvoices, SaleLists::dumpOf(posted), day.toString(Qt::ISODate)});
            gone.append({StorageKeys::todayInvoices, *written.today});
        }
    }
    if (!store.changeLists(qr, gone))
        qCWarning(lcStore) << "a posted sale could not leave the offline queue";
    return out;
}

// The back office says why it did not keep the sale: it leaves the queue
// and today's list, the cart goes back. A sale whose card is charged stays
// on record with its approval, among the refused sales, never only in a
// cart that may be cleared or changed. None when the sale could not leave
// the queue: it stays queued.
std::optional<SentInvoice> refusedSale(Session &session, const Invoice &sale, const Journal &written, const ApiReply &reply,
                                       const QString &refusal)
{
    qCWarning(lcNetwork) << "the sale was refused with status" << reply.status;
    LocalStore &store = session.store();
    QList<LocalStore::ListRemoval> gone{{StorageKeys::invoice, written.queued}};
    if (written.today)
        gone.append({StorageKeys::todayInvoices, *written.today});
    if (cardCharged(sale)) {
        const auto entry = store.changeLists(
            {{StorageKeys::refusedInvoices,
              SaleLists::dumpOf(SaleLists::refusedEntryOf(sale.toJson(session.language), refusal, reply.status,
                                                          session.clock().now(), SaleLists::TillBooking::NotBooked)),
              SaleLists::storeTag(store)}},
            gone);
        if (!entry) {
            qCCritical(lcStore) << "a refused card sale could not be set aside; it stays queued";
            return std::nullopt;
        }
        SentInvoice out{sale, SentInvoice::Outcome::Refused, reply, std::nullopt, std::nullopt};
        out.refusedEntry = entry->constFirst();
        return out;
    }
    if (!store.changeLists({}, gone)) {
        qCCritical(lcStore) << "a refused sale could not leave the offline queue; it is kept";
        return std::nullopt;
    }
    return SentInvoice{sale, SentInvoice::Outcome::Refused, reply, std::nullopt, std::nullopt};
}

// What the post's reply makes of the journaled sale; none when it stays
// queued: a 5xx (perhaps after storing it), a portal's page, a refusal
// without a reason prove nothing about whether it was kept.
std::optional<SentInvoice> outcomeOfReply(Session &session, const Invoice &sale, const Journal &written, const ApiReply &reply)
{
    if (reply.status >= 200 && reply.status < 300 && reply.body->is_object())
        return acceptedSale(session, sale, written, reply);
    if (const auto refusal = SaleLists::saleRefusal(reply))
        return refusedSale(session, sale, written, reply, *refusal);
    qCWarning(lcNetwork) << "a" << reply.status << "reply proves nothing; the sale stays queued";
    return std::nullopt;
}

// A post that got no reply may have landed: the sale stays queued. So does
// one whose session went before the reply came, or that was abandoned.
void keepQueuedUnanswered(QFuture<void> answered, const std::function<void(const std::optional<ApiReply> &)> &keep)
{
    answered
        .onFailed(futureAnchor(), [keep](const ApiException &e) {
            qCWarning(lcNetwork) << "the sale could not be posted and stays queued:" << e.toString();
            keep(std::nullopt);
        })
        .onFailed(futureAnchor(), [keep] {
            qCWarning(lcNetwork) << "the sale could not be posted and stays queued";
            keep(std::nullopt);
        })
        .onCanceled(futureAnchor(), [keep] {
            qCWarning(lcNetwork) << "the post was abandoned; the sale stays queued";
            keep(std::nullopt);
        });
}

} // namespace

QString SentInvoice::refusalMessage() const
{
    if (reply && reply->body->is_object() && reply->body->contains("message") && reply->body["message"].is_string()
        && !reply->body["message"].get<std::string>().empty())
        return toQString(reply->body["message"]).trimmed();
    return OfflineQueue::thereWasAnError;
}

bool OfflineQueue::isBeingSent(Session &session, const QString &invoiceNo)
{
    const std::shared_ptr<SalesInFlight> &inFlight = session.runs().salesInFlight;
    return !invoiceNo.isEmpty() && inFlight && inFlight->sends.contains(invoiceNo);
}

// What a paid sale changes on this till, booked once, where the sale is
// posted or queued and not by the window that paid, which may be gone by
// now: its order is closed, the points it spent leave the customer, and it
// joins its shift's running totals. A queued sale counts here; its upload
// later books nothing again.
void OfflineQueue::bookPaidSale(Session &session, const Invoice &sale, bool posted)
{
    if (sale.orderId)
        TablesRepository(session).closePaidOrder(*sale.orderId, sale.tableId);
    if (sale.customerId && sale.points)
        CustomersRepository(session).deductPoints(*sale.customerId, *sale.points);
    // The stored totals are the last signed-in shift's: a sale is not added
    // to another shift's that was opened meanwhile (with its cashier signed
    // out, they are still the sale's shift's).
    const std::optional<qint64> shift = session.shiftId();
    if (sale.shiftId && shift && *sale.shiftId != *shift)
        return;
    const ShiftsRepository shifts(session);
    shifts.updateSales(sale.payments.value_or(QList<Payments>{}), sale.total.value_or(Money()));
    const std::optional<qint64> user = session.userId();
    if (posted && user && shift)
        shifts.getSales(nullptr, *user, *shift).then(futureAnchor(), [](QFuture<std::optional<Sales>> report) {
            // Only the failure matters here; the report stores itself.
            try {
                report.waitForFinished();
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "shift sales not refreshed:" << e.what();
            }
        });
}

OfflineQueue::OfflineQueue(Session &session, InvoiceFeedback feedback) : _session(session), _feedback(std::move(feedback)) {}

qsizetype OfflineQueue::queuedForSignedInStore() const
{
    const auto store = signedInStore();
    const QString mine = store ? QString::number(*store) : QString();
    qsizetype n = 0;
    for (const auto &element : _session.store().getList(StorageKeys::invoice))
        if (element.tag.isEmpty() || element.tag == mine)
            ++n;
    return n;
}

std::optional<qint64> OfflineQueue::signedInStore() const
{
    return SaleLists::signedInStore(_session.store());
}

QFuture<SentInvoice> OfflineQueue::sendInvoice(const Invoice &sale, const std::optional<JournaledSale> &journaled)
{
    const QString number = sale.invoiceNo.value_or(QString());
    const std::shared_ptr<SalesInFlight> inFlight = SalesInFlight::of(_session);
    if (auto follower = inFlight->follow(number))
        return *follower;
    auto promise = std::make_shared<QPromise<SentInvoice>>();
    promise->start();
    Json json;
    Journal written;
    // A refused sale whose record has left the refused sales went its way
    // from there (sent again, and booked then, or thrown away): the same
    // cart sent again here goes up under the same number, booked no more.
    const bool bookHere = !journaled || stillJournaled(_session.store(), *journaled);
    try {
        json = sale.toJson(_session.language);
        written = journalBeforePost(_session, sale, json, journaled);
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return promise->future();
    }
    qCDebug(lcNetwork) << "invoice:" << json.size() << "fields"; // never its content: customer and card data
    if (!number.isEmpty())
        inFlight->sends.insert(number, {});
    const auto finish = [promise, number, inFlight, bookHere, ctx = QPointer<QObject>(_session.context()), session = &_session](SentInvoice out) {
        if (ctx && bookHere && !out.refused())
            bookPaidSale(*session, out.sale, out.accepted());
        promise->addResult(std::move(out));
        promise->finish();
        inFlight->settle(number, promise->future());
    };
    const auto keep = [finish, sale](const std::optional<ApiReply> &reply) {
        qCInfo(lcStore) << "----------invoice is kept in the offline queue----------";
        finish(SentInvoice{sale, SentInvoice::Outcome::Kept, reply, std::nullopt, std::nullopt});
    };

    if (!connectivity().isOnline()) {
        keep(std::nullopt);
        return promise->future();
    }

    QFuture<void> answered = _session.api().post(invoicePath, json)
        .then(futureAnchor(),
              whileAlive(_session.context(), [session = &_session, sale, written, finish, keep](const ApiReply &reply) {
                  // Nothing may escape from here: the failure handlers below
                  // would answer a second time.
                  try {
                      if (auto out = outcomeOfReply(*session, sale, written, reply))
                          return finish(std::move(*out));
                      keep(reply);
                  } catch (const std::exception &e) {
                      qCWarning(lcStore) << "after the post:" << e.what() << "; the sale stays queued";
                      keep(reply);
                  }
              }));
    keepQueuedUnanswered(std::move(answered), keep);
    return promise->future();
}

JournaledSale OfflineQueue::journalCharging(const Invoice &sale)
{
    std::optional<qint64> id;
    try {
        LocalStore &store = _session.store();
        id = store.appendToList(StorageKeys::chargingInvoices, SaleLists::dumpOf(sale.toJson(_session.language)), SaleLists::storeTag(store));
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the card sale could not be journaled:" << e.what();
    }
    if (!id)
        throw QueueWriteError(queueWriteFailed.toStdString());
    if (sale.invoiceNo && !InvoiceNumberStore(_session.store()).noteGivenOut(*sale.invoiceNo, sale.orderNo))
        qCWarning(lcStore) << "the numbers of a card sale being charged could not be noted";
    return JournaledSale{StorageKeys::chargingInvoices, *id};
}

bool OfflineQueue::dropCharging(qint64 id)
{
    const bool dropped = _session.store().removeFromList(StorageKeys::chargingInvoices, {id});
    if (!dropped)
        qCWarning(lcStore) << "a card sale the terminal did not charge stays journaled";
    return dropped;
}

bool OfflineQueue::setAsideCharged(const Invoice &sale, const JournaledSale &journaled, const QString &message)
{
    try {
        LocalStore &store = _session.store();
        return store
            .moveListElement(journaled.list, journaled.id, StorageKeys::refusedInvoices,
                             SaleLists::dumpOf(SaleLists::refusedEntryOf(sale.toJson(_session.language), message, 0, _session.clock().now(),
                                                                         SaleLists::TillBooking::NotBooked)),
                             SaleLists::storeTag(store))
            .has_value();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a charged sale could not be set aside:" << e.what();
        return false;
    }
}

QString OfflineQueue::numberIn(const QString &damagedText)
{
    static const QRegularExpression number(QStringLiteral(R"re("invoice_no"\s*:\s*"([^"\\]{1,64})")re"));
    const QRegularExpressionMatch found = number.match(damagedText);
    return found.hasMatch() ? found.captured(1) : QString();
}

QString OfflineQueue::journalCheckText(const JournalCheck &check, const std::function<QString(const QString &)> &translate)
{
    QStringList parts;
    if (!check.missing.isEmpty()) {
        QStringList ranges;
        for (const InvoiceNumberStore::Gap &gap : check.missing) {
            if (!gap.from)
                ranges << translate(QStringLiteral("numbersUpTo")).arg(gap.to);
            else if (*gap.from == gap.to)
                ranges << gap.to;
            else
                ranges << translate(QStringLiteral("numbersFromTo")).arg(*gap.from, gap.to);
        }
        parts << translate(QStringLiteral("salesMissingFromStore")).arg(ranges.join(QStringLiteral(", ")));
    }
    if (!check.damaged.isEmpty()) {
        QStringList numbers;
        for (const QString &number : check.damaged)
            numbers << (number.isEmpty() ? translate(QStringLiteral("numberUnreadable")) : number);
        parts << translate(QStringLiteral("salesDamagedInStore")).arg(QString::number(check.damaged.size()), numbers.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("\n\n"));
}

JournalCheck OfflineQueue::checkJournal()
{
    LocalStore &store = _session.store();
    JournalCheck check;
    QList<LocalStore::ListElement> queue;
    try {
        queue = store.getList(StorageKeys::invoice);
    } catch (const std::exception &e) {
        qCCritical(lcStore) << "the offline queue cannot be read at start:" << e.what();
    }
    for (const auto &element : std::as_const(queue)) {
        bool readable = !element.damaged;
        try {
            if (readable)
                Invoice::fromJson(SaleLists::parseElement(element));
        } catch (const std::exception &e) {
            qCCritical(lcStore) << "a queued sale is no readable sale:" << e.what();
            readable = false;
        }
        if (readable)
            continue;
        const QString number = numberIn(element.item);
        check.damaged << number;
        bool setAside = false;
        try {
            const Json aside{{"invoice_no", number.isEmpty() ? Json() : Json(number.toStdString())},
                             {"text", element.item.toStdString()},
                             {"found_at", _session.clock().now().toString(Qt::ISODateWithMs).toStdString()}};
            setAside = store.moveListElement(StorageKeys::invoice, element.id, StorageKeys::damagedInvoices,
                                             SaleLists::dumpOf(aside), element.tag)
                           .has_value();
        } catch (const std::exception &e) {
            qCCritical(lcStore) << "a damaged queued sale cannot be written aside:" << e.what();
        }
        if (!setAside)
            qCCritical(lcStore) << "a damaged queued sale could not be set aside; it stays in the queue";
    }
    InvoiceNumberStore numbers(store);
    numbers.noteJournaledNumbers();
    check.missing = numbers.numbersMissingFromStore();
    if (!check.clean())
        qCCritical(lcStore) << "the journal at start:" << check.damaged.size() << "damaged sales set aside,"
                            << check.missing.size() << "series with numbers missing";
    return check;
}

bool OfflineQueue::attachLateApproval(const QString &invoiceNo, const QString &authCode, const QString &terminalId,
                                      const QString &retrievalReference)
{
    if (invoiceNo.isEmpty())
        return false;
    const auto withApproval = [&](Json &sale) {
        const auto set = [&sale](const char *key, const QString &value) {
            if (Invoice::keepableCardReference(value))
                sale[key] = value.toStdString();
        };
        set("approve_code", authCode);
        set("terminal_reference_number", terminalId);
        set("trans_no", retrievalReference);
    };
    const std::string number = invoiceNo.toStdString();
    LocalStore &store = _session.store();
    try {
        for (const QString &list : {StorageKeys::refusedInvoices, StorageKeys::chargingInvoices}) {
            const bool refused = list == StorageKeys::refusedInvoices;
            for (const auto &element : store.getList(list)) {
                Json entry = SaleLists::parseElement(element);
                Json &sale = refused ? entry["invoice"] : entry;
                if (!sale.is_object() || sale.value("invoice_no", Json(nullptr)) != Json(number))
                    continue;
                if (refused && entry.value("message", Json(nullptr)) != Json(cardAnswerUnknown.toStdString()))
                    continue;
                withApproval(sale);
                // The entry is written again with the approval in it, in one write.
                return store.changeLists({{list, SaleLists::dumpOf(entry), element.tag}}, {{list, element.id}}).has_value();
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a late card approval could not be attached:" << e.what();
        return false;
    }
    qCWarning(lcStore) << "a late card approval found no sale waiting for it";
    return false;
}

qsizetype OfflineQueue::recoverCharging()
{
    LocalStore &store = _session.store();
    InvoiceNumberStore(store).noteJournaledNumbers();
    qsizetype moved = 0;
    QList<LocalStore::ListElement> charging;
    try {
        charging = store.getList(StorageKeys::chargingInvoices);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the card sales being charged cannot be read:" << e.what();
        return 0;
    }
    for (const auto &element : std::as_const(charging)) {
        try {
            const Json sale = SaleLists::parseElement(element);
            if (store.moveListElement(StorageKeys::chargingInvoices, element.id, StorageKeys::refusedInvoices,
                                      SaleLists::dumpOf(SaleLists::refusedEntryOf(sale, cardAnswerUnknown, 0, _session.clock().now(),
                                                                                  SaleLists::TillBooking::NotBooked)),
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

bool OfflineQueue::saveInvoices(const Invoice &sale, const QString &key)
{
    bool ok = false;
    if (key == StorageKeys::invoice) {
        ok = SaleLists::appendToQueue(_session.store(), sale.toJson(_session.language)).has_value();
    } else if (key == StorageKeys::todayInvoices) {
        ok = SaleLists::appendToToday(_session.store(), sale.toJson(_session.language), _session.clock().today()).has_value();
    } else {
        try {
            ok = _session.store().appendToList(key, SaleLists::dumpOf(sale.toJson(_session.language))).has_value();
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the list could not be written:" << e.what();
        }
    }
    if (!ok && _feedback.toast)
        _feedback.toast(tryAgain);
    return ok;
}

QList<Invoice> OfflineQueue::getCachedInvoices(const QString &key) const
{
    const bool today = key == StorageKeys::todayInvoices;
    const QDate now = _session.clock().today();
    QList<Invoice> out;
    const auto list = _session.store().getList(key);
    for (const auto &element : list) {
        const Json json = SaleLists::parseElement(element);
        if (today) {
            const QDate day = SaleLists::saleDate(json);
            if (!day.isValid())
                throw DataFormatError("data format error: a sale of today's list has no readable \"invoice_date\"");
            if (day < now) // a later day stays: the clock went back after it
                continue;
        }
        out.append(Invoice::fromJson(json));
    }
    return out;
}
