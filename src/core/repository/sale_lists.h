#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "base/json_value.h"
#include "core/network/api_reply.h"
#include "core/repository/local_store.h"

// The stored lists of sales as the offline queue and its synchronisation
// share them: the queue ("invoice"), today's sales, the refused sales. Each
// list is one sale per row, tagged with the store signed in when it was
// written (today's list: with the sale's day).
namespace SaleLists {

QString dumpOf(const Json &json);

// The local date of a sale's "invoice_date" ("2024-05-01 13:45:10.123",
// optionally with microseconds, a "T" or a zone); an invalid date when the
// text is not a date.
QDate saleDate(const QString &invoiceDate);
QDate saleDate(const Json &sale);

// A stored row read as JSON; throws DataFormatError when it is not JSON.
Json parseElement(const LocalStore::ListElement &element);

// The elements of today's list dated before today, to drop with the next
// sale. None when the list cannot be read.
std::optional<QList<LocalStore::ListRemoval>> staleOfToday(const LocalStore &store, QDate today);

// Adds an accepted or queued sale to today's list (dropping the days before
// it) and gives its element id; none when the write failed (logged).
std::optional<qint64> appendToToday(LocalStore &store, const Json &sale, QDate today);

// The store of the stored session ("store_id" of the "user" record).
std::optional<qint64> signedInStore(const LocalStore &store);
// The tag a row written now carries: the signed-in store, empty when none.
QString storeTag(const LocalStore &store);

// Queues the sale under the signed-in store; none when the store refused.
std::optional<qint64> appendToQueue(LocalStore &store, const Json &sale);

// Whether a sale set aside among the refused sales was already booked on
// this till (its order closed, its points spent, its shift's totals): a
// queued sale was, a card sale refused or set aside at its checkout was not.
enum class TillBooking { Booked, NotBooked };

// An entry of the list of refused sales, refused at `at` (local time). An
// entry not booked on the till says so ("booked": false), so that sending
// it again books it then; entries without the mark are booked.
Json refusedEntryOf(const Json &sale, const QString &message, int status, const QDateTime &at, TillBooking booking);
// Whether the refused entry's sale still has to be booked on the till.
bool waitsForBooking(const Json &entry);

// A reply that refuses a sale rather than the request as a whole: a 4xx
// with a message. 401/403 (the session), 408 and 429 (the moment) are no
// verdict on a sale.
std::optional<QString> saleRefusal(const ApiReply &reply);

} // namespace SaleLists
