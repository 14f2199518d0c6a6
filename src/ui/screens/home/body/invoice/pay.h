#pragma once

#include <QPointer>
#include <functional>

#include "ui/helper/rebuild.h"

class InvoiceCubit;
class PayCubit;
class Session;

namespace invoice_panel {

class PaySegment;

// What the pay bar starts that lives outside the cart panel: parking the
// cart and the pending-invoices pop-up. Unset: the segment does nothing.
struct PayBarActions
{
    std::function<void()> suspendInvoice;  // InvoiceCubit's suspension (confirmation, checks, parking)
    std::function<void()> pendingInvoices; // the pending-invoices pop-up
};

// The bar of four actions under the totals: suspend, pending invoices,
// cancel (empties the cart and selects the default customer again) and pay
// (the pay dialog). Suspend is dimmed while suspending would be refused,
// pay while the cart is empty; a dimmed segment still acts.
class Pay : public BuildableWidget
{
    Q_OBJECT
public:
    Pay(Session &session, InvoiceCubit *cart, PayCubit *pay, QWidget *parent = nullptr);

    void setActions(PayBarActions actions);
    // Follows the cart (every cart state calls it).
    void refresh();

    PaySegment *suspendSegment() const { return _suspend; }
    PaySegment *cancelSegment() const { return _cancel; }
    PaySegment *paySegment() const { return _pay; }

private:
    bool suspendWouldBeRefused() const;

    QPointer<InvoiceCubit> _cart;
    QPointer<PayCubit> _payCubit;
    PayBarActions _actions;
    PaySegment *_suspend;
    PaySegment *_pending;
    PaySegment *_cancel;
    PaySegment *_pay;
};

} // namespace invoice_panel
