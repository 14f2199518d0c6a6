/*
 * Chooses the next invoice number and records which ones were given out. The record is kept in
 * three places: the store's last number and its highest number per series, a mark beside the
 * store, and a process-wide object for numbers whose write failed. nextInvoiceNo only reads and
 * noteGivenOut records, so a caller that uses them separately must note the number it took. The
 * start-up and sign-out methods bring store and mark up to each other, and both are only ever
 * raised through withUsed.
 */
#include "core/repository/invoice_numbers.h"

#include "base/log.h"
#include "core/model/json_reader.h"
#include "core/model/safe_json.h"
#include "core/repository/local_store.h"
#include "core/repository/invoice_numbering.h"
#include "core/repository/storage_keys.h"

std::optional<QString> InvoiceNumberStore::getInvoiceNo()
{
    const QVariant stored = _store.getData(StorageKeys::invoiceNumber);
    const auto number = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
    qCDebug(lcStore).noquote() << "invoice number:" << number.value_or(QStringLiteral("none"));
    return number;
}

// Writes the last number only; the highest of the series and the mark beside the store are left to
// noteGivenOut.
void InvoiceNumberStore::saveInvoiceNo(const QString &number)
{
    if (!_store.saveData(StorageKeys::invoiceNumber, number))
        throw StorageError(invoiceNumberNotStored.toStdString());
}

namespace {

Json readUsedNumbers(const LocalStore &store)
{
    // An unreadable record is treated as empty, so the next write replaces it. The mark beside the
    // store still holds its own highest numbers then.
    try {
        const QString text = store.getText(StorageKeys::usedInvoiceNumbers, QStringLiteral("{}"));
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
    // An entry that is not a string is replaced as if absent. When the number is not ahead, `used`
    // comes back unchanged, and callers compare the two to skip a needless write.
    if (!used.contains(key) || !used[key].is_string() || InvoiceNumbering::isAhead(number, toQString(used[key])))
        used[key] = number.toStdString();
    return used;
}

} // namespace

namespace {

// The highest numbers given out as marked beside the store, by series: what
// the store itself holds may be older (a damaged or cut log loses commits).
const char *const kMarkField = "invoice_numbers";

Json markedNumbers(const LocalStore &store)
{
    const Json marked = store.mark(kMarkField);
    return marked.is_object() ? marked : Json::object();
}

// Marks the number as given out beside the store (when it is ahead there).
void markGivenOut(LocalStore &store, const Json &numbers)
{
    // Merges into the existing mark, so other series stay and a lower number changes nothing. A
    // failed write is logged and does not stop the caller.
    const Json marked = markedNumbers(store);
    Json noted = marked;
    for (const auto &[series, number] : numbers.items())
        if (number.is_string())
            noted = withUsed(noted, toQString(number));
    if (noted != marked && !store.saveMark(kMarkField, noted))
        qCCritical(lcStore) << "the invoice numbers given out could not be marked beside the store";
}

std::optional<QString> highestOf(const Json &numbers, const QString &number)
{
    // `number` only names the series here; its own counter plays no part in the lookup.
    const std::string key = InvoiceNumbering::series(number).toStdString();
    if (key.empty() || !numbers.contains(key) || !numbers[key].is_string())
        return std::nullopt;
    return toQString(numbers[key]);
}

} // namespace

std::optional<QString> InvoiceNumberStore::highestUsedInvoiceNo(const QString &number) const
{
    const std::optional<QString> stored = highestOf(readUsedNumbers(_store), number);
    const std::optional<QString> marked = highestOf(markedNumbers(_store), number);
    // Takes the higher of the two records. With nothing in the store the mark is the answer, and
    // it may be none as well.
    if (!stored || (marked && InvoiceNumbering::isAhead(*marked, *stored)))
        return marked;
    return stored;
}

// With "inv-8" in the store and "inv-12" in the mark, the gap runs from "inv-9" to "inv-12". Once
// the raised record is stored, a second call finds no gap, so the result has to be used the first
// time.
QList<InvoiceNumberStore::Gap> InvoiceNumberStore::numbersMissingFromStore()
{
    QList<Gap> gaps;
    const Json marked = markedNumbers(_store);
    const Json used = readUsedNumbers(_store);
    Json raised = used;
    for (const auto &[series, number] : marked.items()) {
        if (!number.is_string())
            continue;
        const QString highest = toQString(number);
        // Compared with `used` as it was read; the raised values are collected in `raised` and
        // written once after the loop.
        const std::optional<QString> stored = highestOf(used, highest);
        if (stored && !InvoiceNumbering::isAhead(highest, *stored))
            continue;
        gaps.append({stored ? std::optional(InvoiceNumbering::next(*stored)) : std::nullopt, highest});
        raised = withUsed(raised, highest);
    }
    // The store learns them: they are never given out again.
    if (raised != used && !_store.saveData(StorageKeys::usedInvoiceNumbers, QString::fromStdString(raised.dump())))
        qCWarning(lcStore) << "the invoice numbers missing from the store could not be noted in it";
    // A mark older than the store (first start with one) catches up.
    markGivenOut(_store, used);
    return gaps;
}

namespace {
// Numbers given out by this run that could not be noted on disk, by series:
// they hold until the next start notes them from the journal.
Json &givenOutThisRun()
{
    // One object for the whole process, because InvoiceRepository makes a new InvoiceNumberStore
    // for each call and a member would be lost with it.
    static Json given = Json::object();
    return given;
}
} // namespace

QString InvoiceNumberStore::nextInvoiceNo(const std::optional<QString> &serverLast)
{
    // The stored number wins over the server's even when it is lower; the loop below makes up for
    // that. With "inv-7" stored, "inv-9" as highest used and "inv-12" from the server, `next` goes
    // from "inv-8" to "inv-10" and then to "inv-13".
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

bool InvoiceNumberStore::noteGivenOut(const QString &number, std::optional<qint64> orderNo)
{
    QList<std::pair<QString, QVariant>> values;
    const std::optional<QString> stored = getInvoiceNo();
    // Only a lower number of the same series leaves the stored one alone, so noting an older sale
    // late cannot turn the counter back. A number of another series replaces it.
    if (!stored || *stored == number || InvoiceNumbering::isAhead(number, *stored)
        || !InvoiceNumbering::sameSeries(number, *stored))
        values.append({StorageKeys::invoiceNumber, number});
    const Json used = readUsedNumbers(_store);
    const Json noted = withUsed(used, number);
    if (noted != used)
        values.append({StorageKeys::usedInvoiceNumbers, QString::fromStdString(noted.dump())});
    // The order counter only moves forward here; a lower or equal order number is ignored.
    if (orderNo && *orderNo > getOrderNo())
        values.append({StorageKeys::orderNumber, QVariant::fromValue<qint64>(*orderNo)});
    // Beside the store first: a receipt may carry the number from here on.
    markGivenOut(_store, Json::object({{InvoiceNumbering::series(number).toStdString(), number.toStdString()}}));
    if (values.isEmpty())
        return true;
    // Last number, highest number and order number go in one call, so that they are stored
    // together.
    if (!_store.saveDataWith(values, [] { return true; })) {
        // Remembered in memory, so that nextInvoiceNo steps over this number for the rest of the
        // run although the store does not hold it.
        givenOutThisRun() = withUsed(givenOutThisRun(), number);
        return false;
    }
    return true;
}

QString InvoiceNumberStore::takeNextInvoiceNo(const std::optional<QString> &serverLast)
{
    const QString next = nextInvoiceNo(serverLast);
    // After a failure the number counts as used: if "inv-8" could not be stored, the next call
    // tries "inv-9".
    if (!noteGivenOut(next))
        throw StorageError(invoiceNumberNotStored.toStdString());
    return next;
}

void InvoiceNumberStore::noteJournaledNumbers()
{
    Json used = readUsedNumbers(_store);
    const Json before = used;
    // Entries without a text "invoice_no" are passed over; order does not matter, since withUsed
    // keeps the highest of each series.
    const auto note = [&used](const Json &sale) {
        if (sale.is_object() && sale.contains("invoice_no") && sale["invoice_no"].is_string())
            used = withUsed(used, toQString(sale["invoice_no"]));
    };
    for (const QString &key : {StorageKeys::invoice, StorageKeys::chargingInvoices, StorageKeys::todayInvoices,
                               StorageKeys::refusedInvoices, StorageKeys::damagedInvoices}) {
        // Caught per list: an unreadable one loses its remaining entries, but the lists after it
        // are still read.
        try {
            for (const auto &element : _store.getList(key)) {
                const Json json = SafeJson::parse(element.item);
                // A refused sale is wrapped in a record that holds it under "invoice"; the other
                // lists, and a refused entry without that field, are read as the sale itself.
                note(key == StorageKeys::refusedInvoices && json.is_object() && json.contains("invoice") ? json["invoice"] : json);
            }
        } catch (const std::exception &e) {
            qCWarning(lcStore).noquote() << "the numbers in" << key << "cannot be read:" << e.what();
        }
    }
    if (used != before && !_store.saveData(StorageKeys::usedInvoiceNumbers, QString::fromStdString(used.dump())))
        qCWarning(lcStore) << "the invoice numbers of journaled sales could not be noted";
    // Done even when the store's write failed, so the mark still learns the journaled numbers.
    markGivenOut(_store, used);
}

qint64 InvoiceNumberStore::getOrderNo() const
{
    return _store.getInt(StorageKeys::orderNumber, StorageKeys::Defaults::orderNumber);
}

void InvoiceNumberStore::incrementOrderNo()
{
    if (!_store.saveData(StorageKeys::orderNumber, QVariant::fromValue<qint64>(getOrderNo() + 1)))
        throw StorageError(orderNumberNotStored.toStdString());
}

void InvoiceNumberStore::resetOrderNo()
{
    // With the key gone, getOrderNo falls back to its default. A failed removal is only logged,
    // and the old count then goes on.
    if (!_store.removeData(StorageKeys::orderNumber))
        qCWarning(lcStore) << "the order number could not be removed";
}

bool InvoiceNumberStore::keepLastAsUsed()
{
    // A store written before the highest numbers were kept has the last one
    // only under "invoice_number".
    const auto last = getInvoiceNo();
    // With no last number there is nothing to lose, so sign-out may go ahead.
    if (!last)
        return true;
    const Json used = readUsedNumbers(_store);
    const Json noted = withUsed(used, *last);
    markGivenOut(_store, noted);
    // True without a write when the number was already covered.
    return noted == used
           || _store.saveData(StorageKeys::usedInvoiceNumbers, QString::fromStdString(noted.dump()));
}
