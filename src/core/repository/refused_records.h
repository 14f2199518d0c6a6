#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "core/model/json_reader.h"

class LocalStore;
class QDateTime;
struct ApiReply;

// Records made offline (customers, products) that the back office refused.
// Each is kept under its own key as {"message", "status", "refused_at",
// <field>: the kept body} until a person acts on it: the cashier sees the
// back office's reason and drops it after confirming.
struct RefusedRecord
{
    Json entry;
    QString arName;
    QString enName;
    QString code;      // what names it to the back office: a product's barcode, a customer's phone
    QString message;   // the back office's reason
    QString refusedAt; // local time, ISO 8601
};

namespace RefusedRecords {

// What became of one record kept offline at an upload.
enum class Upload { Done, Refused, Stop };

// A 4xx that judges the record, not the session or the moment.
bool refusesRecord(const ApiReply &reply);
// The back office's {"status": 1} of a record it took.
bool isStatusOne(const Json &body);

// Moves the first body of the upload list under pendingKey that `isIt`
// picks to the list under refusedKey, with the reply's status and reason and
// the time it was refused, in one write. False when it is no longer there or
// the write failed (it then stays in the upload list).
bool setAside(LocalStore &store, const QString &pendingKey, const QString &refusedKey, const char *field,
              const std::function<bool(const Json &)> &isIt, int status, const QString &reason,
              const QDateTime &refusedAt);
// Oldest first; `codeField` names the body's field shown as its code. Throws
// DataFormatError when the list cannot be read.
QList<RefusedRecord> read(LocalStore &store, const QString &refusedKey, const char *field, const char *codeField);
// A person's decision to drop a refused record for good (the first entry
// equal to `entry`); false when it is gone or the write failed.
bool discard(LocalStore &store, const QString &refusedKey, const Json &entry);

} // namespace RefusedRecords
