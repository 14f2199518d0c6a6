#pragma once

#include <QString>
#include <optional>

#include "core/model/init/init.h"

class Clock;
class LocalStore;
class PayFeedback;
class QWidget;
class Session;

// What the pay holder lets its parts do to it: announce a state or a
// failure, reach the cashier, and the two steps of its own they start.
// The holder implements it; a part holds it instead of the holder's fields.
class PayHost
{
public:
    virtual PayFeedback *feedback() const = 0;
    virtual void announce(const QString &state) = 0;
    virtual void announceError(const QString &error) = 0;
    // Start-up data was loaded (or its stored copy taken): the holder's now.
    virtual void takeStartupData(std::optional<Init> init) = 0;
    // Sets the rows up afresh for the cart and emits "Init".
    virtual void prepareCheckout() = 0;
    // The total and what is left to pay, from the cart as it stands.
    virtual void refreshTotal() = 0;

    // Through feedback(); silent while it is unset.
    void sound(const QString &asset) const;
    void toast(const QString &message) const;
    void errorDialog(const QWidget *context, const QString &error) const;
    void noticeDialog(const QWidget *context, const QString &error) const;

protected:
    ~PayHost() = default;
};

// What the pay holder's parts share: the signed-in session's ids, the state
// of the offline queue and the text of the time.
namespace PaySupport {

std::optional<qint64> signedInUserId(const Session &session);
std::optional<qint64> signedInShiftId(const Session &session);
// Whether sales wait in the offline queue. A queue that cannot be read is
// taken as holding sales: the invoice number then keeps its value.
bool offlineQueueHasSales(const LocalStore &store);
// Local time as a sale's "invoice_date".
QString nowText(const Clock &clock);

} // namespace PaySupport
