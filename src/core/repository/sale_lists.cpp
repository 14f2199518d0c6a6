#include "core/repository/sale_lists.h"

#include <QDateTime>

#include "base/log.h"
#include "core/model/json_reader.h"
#include "core/model/safe_json.h"
#include "core/repository/storage_keys.h"

namespace SaleLists {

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

Json parseElement(const LocalStore::ListElement &element)
{
    Json json = SafeJson::parse(element.item);
    if (json.is_discarded())
        throw DataFormatError("data format error: a stored sale is not JSON");
    return json;
}

namespace {

// The day of a today's-list element: its tag is the date noted when it was
// added; an element without one (a list written whole) is judged by its
// "invoice_date". Invalid when neither can be read.
QDate dayOf(const LocalStore::ListElement &element)
{
    if (!element.tag.isEmpty())
        return QDate::fromString(element.tag, Qt::ISODate);
    const Json json = SafeJson::parse(element.item);
    return json.is_discarded() ? QDate() : saleDate(json);
}

} // namespace

std::optional<QList<LocalStore::ListRemoval>> staleOfToday(const LocalStore &store, QDate today)
{
    try {
        QList<LocalStore::ListRemoval> stale;
        const auto list = store.getList(StorageKeys::todayInvoices);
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

std::optional<qint64> appendToToday(LocalStore &store, const Json &sale, QDate today)
{
    const QDate day = saleDate(sale);
    const auto stale = staleOfToday(store, today);
    if (!day.isValid() || !stale) {
        qCWarning(lcStore) << "a sale without a readable date, or today's list unreadable: not added to today's list";
        return std::nullopt;
    }
    try {
        if (const auto ids = store.changeLists({{StorageKeys::todayInvoices, dumpOf(sale), day.toString(Qt::ISODate)}}, *stale))
            return ids->constFirst();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "today's list could not be updated:" << e.what();
    }
    return std::nullopt;
}

std::optional<qint64> signedInStore(const LocalStore &store)
{
    try {
        const auto user = store.getMap();
        if (user && user->contains("store_id") && (*user)["store_id"].is_number_integer())
            return (*user)["store_id"].get<qint64>();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the stored session cannot be read:" << e.what();
    }
    return std::nullopt;
}

QString storeTag(const LocalStore &store)
{
    const auto signedIn = signedInStore(store);
    return signedIn ? QString::number(*signedIn) : QString();
}

std::optional<qint64> appendToQueue(LocalStore &store, const Json &sale)
{
    try {
        return store.appendToList(StorageKeys::invoice, dumpOf(sale), storeTag(store));
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the offline queue could not be written:" << e.what();
        return std::nullopt;
    }
}

Json refusedEntryOf(const Json &sale, const QString &message, int status, const QDateTime &at, TillBooking booking)
{
    Json entry{{"message", message.toStdString()},
               {"status", status},
               {"refused_at", at.toString(Qt::ISODate).toStdString()},
               {"invoice", sale}};
    if (booking == TillBooking::NotBooked)
        entry["booked"] = false;
    return entry;
}

bool waitsForBooking(const Json &entry)
{
    return entry.is_object() && entry.contains("booked") && entry["booked"].is_boolean() && !entry["booked"].get<bool>();
}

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

} // namespace SaleLists
