/*
 * Lays out four equally wide segments and routes their taps: suspend and pending to callbacks,
 * cancel to the cart, pay to the pay dialog. refresh() works out the dimming from the cart and the
 * pay cubit; nothing here subscribes to either, so the owner has to call it after a change.
 */
#include "ui/screens/home/body/invoice/pay.h"

#include <QHBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/resources/app_colors.h"
#include "ui/screens/home/body/invoice/pay/pay_dialogs.h"
#include "ui/screens/home/body/invoice/pay_segment.h"

namespace invoice_panel {

using namespace size_literals;

Pay::Pay(Session &session, InvoiceCubit *cart, PayCubit *pay, QWidget *parent)
    : BuildableWidget(parent), _cart(cart), _payCubit(pay)
{
    setObjectName(QStringLiteral("payBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(std::max(2, (3_w).rounded()));
    _suspend = new PaySegment(AppColors::primaryColorFour(), QStringLiteral("suspendInvoice"),
                              [this] {
                                  // The callback is looked up at the tap, not when the bar is
                                  // built, so setActions() may come after construction.
                                  if (_actions.suspendInvoice)
                                      _actions.suspendInvoice();
                              },
                              QString(), 8_sp, false, this);
    _pending = new PaySegment(AppColors::deepYellow(), QStringLiteral("pendingInvoice"),
                              [this] {
                                  if (_actions.pendingInvoices)
                                      _actions.pendingInvoices();
                              },
                              QString(), 8_sp, false, this);
    _cancel = new PaySegment(AppColors::deepRed(), QStringLiteral("cancel"),
                             [this] {
                                 if (_cart)
                                     _cart->clearProducts(true);
                             },
                             QString(), 8_sp, false, this);
    // The session is captured by address and must outlive the bar. The leading :: is needed
    // because a plain pay would name the constructor's PayCubit parameter.
    _pay = new PaySegment(AppColors::green(), QStringLiteral("pay"), [this, s = &session] { ::pay(*s, this); },
                          QStringLiteral("assets/images/pay.png"), 12_sp, true, this);
    for (PaySegment *segment : {_suspend, _pending, _cancel, _pay})
        row->addWidget(segment, 1);
    refresh();
}

void Pay::setActions(PayBarActions actions)
{
    _actions = std::move(actions);
}

bool Pay::suspendWouldBeRefused() const
{
    // Tested first because first() below must not be called on an empty customer list.
    if (!_cart || _cart->customers().isEmpty())
        return true;
    if (_cart->selectedCustomer().id == _cart->customers().first().id)
        return true; // the default customer: a parked cart needs a named one
    // Rights are unknown until the start-up data is loaded: refused.
    const PayCubit *pay = _payCubit;
    return !pay || !pay->initData() || !pay->initData()->userSettings.maySuspendInvoices;
}

void Pay::refresh()
{
    _suspend->setDimmed(suspendWouldBeRefused());
    // Dimming is only a look: a tap on an empty cart still reaches ::pay(), which answers with a
    // notice.
    _pay->setDimmed(!_cart || _cart->selectedProducts().isEmpty());
}

} // namespace invoice_panel
