#pragma once

#include <QString>
#include <optional>

class Clock;
class LocalStore;
class Session;

// What the pay holder's parts share: the signed-in session's ids, the state
// of the offline queue and the texts of amounts and times.
namespace PaySupport {

std::optional<qint64> signedInUserId(const Session &session);
std::optional<qint64> signedInShiftId(const Session &session);
// Whether sales wait in the offline queue. A queue that cannot be read is
// taken as holding sales: the invoice number then keeps its value.
bool offlineQueueHasSales(const LocalStore &store);
double fromHalalas(qint64 h);
// Local time as a sale's "invoice_date".
QString nowText(const Clock &clock);
// "0.00"-style amount text; a sign is never shown for nothing.
QString money2(double amount);

} // namespace PaySupport
