/*
 * Opens the full pay dialog and the quick-pay dialog. Both take the same path: payHolders() finds
 * and wires the two cubits or refuses, the pay cubit is set to its mode and initialised, a body is
 * built, and heldWhileOpen() marks the payment as open until the dialog's future completes. A
 * refusal gives a future that is already finished, so callers can wait on the result in either
 * case.
 */
#include "ui/screens/home/body/invoice/pay/pay_dialogs.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/helper/app_pay_feedback.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_sections.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/app_dialogs.h"

namespace {

// The holders of the context, wired for paying; none when the context is
// not under the home screen or the sale cannot be paid now (with its notice).
std::pair<InvoiceCubit *, PayCubit *> payHolders(QWidget *context)
{
    auto *cart = BlocProvider::of<InvoiceCubit>(context);
    auto *pay = BlocProvider::of<PayCubit>(context);
    if (!cart || !pay)
        return {nullptr, nullptr};
    // An empty cart is reported before the loading state is looked at, so one tap shows at most
    // one notice.
    if (cart->selectedProducts().isEmpty()) {
        AppToast::toast(QStringLiteral("thereAreNoSelectedProducts"), context);
        return {nullptr, nullptr};
    }
    // Refused only while the methods are still being loaded. In another state an empty list does
    // not stop the dialog from opening.
    if (pay->paymentMethods().isEmpty() && pay->state() == QStringLiteral("GetInitLoading")) {
        AppToast::toast(QStringLiteral("paymentLoading"), context);
        return {nullptr, nullptr};
    }
    // A cart or feedback that is already set is left in place; only a gap is filled.
    if (!pay->cart())
        pay->setCart(cart);
    if (!pay->feedback())
        pay->setFeedback(AppPayFeedback::instance());
    return {cart, pay};
}

AppAlertDialogOptions payOptions(PayCubit *pay, QWidget *body)
{
    AppAlertDialogOptions options;
    options.title = QStringLiteral("addPay");
    options.isPay = true;
    options.payCubit = pay;
    options.children = {body};
    // The checkout closes the dialog that holds its context.
    options.payContext = body;
    options.checkout = [pay](QWidget *payContext) { pay->finishPayment(payContext, true); };
    return options;
}

// The cart refuses changes from the moment the dialog opens until it closes
// (a scan behind the dialog would otherwise change the sale being paid).
QFuture<void> heldWhileOpen(PayCubit *pay, QFuture<void> closed)
{
    // The dialog's future is an argument, so showAlertDialog() has already been called when the
    // flag goes up. A dialog opened without this helper would leave the flag untouched.
    pay->setPaymentOpen(true);
    return closed.then(futureAnchor(), whileAlive(pay, [pay] { pay->setPaymentOpen(false); }));
}

} // namespace

QFuture<void> pay(Session &session, QWidget *context)
{
    auto [cart, pay] = payHolders(context);
    // Testing one pointer is enough: payHolders() returns both cubits or neither.
    if (!pay)
        return QtFuture::makeReadyFuture();
    // Set explicitly, since the same cubit also serves quickPay() and may still hold that mode. It
    // comes before init(), as it does there.
    pay->setQuickPay(false);
    pay->init(context, false);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("payDialogBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Length::h(6).rounded());
    const auto &init = pay->initData();
    // Left out only when the start-up data is loaded and disables discounts; without that data the
    // section is shown.
    if (!(init && init->userSettings.disableDiscount))
        layout->addWidget(PaySections::discountAndInvoiceType(pay, cart, body));
    layout->addWidget(PaySections::coupon(pay, body));
    // The first customer in the list is the default one. Points belong to a named customer, so the
    // section is missing for the default customer and for an empty list.
    const bool defaultCustomer = !cart->customers().isEmpty() && cart->selectedCustomer().id == cart->customers().first().id;
    if (!cart->customers().isEmpty() && !defaultCustomer)
        layout->addWidget(PaySections::loyaltyPoints(pay, body));
    layout->addWidget(PaySections::poAndInvoiceType(pay, cart, body));
    layout->addWidget(PaySections::amount(pay, body));
    layout->addWidget(PaySections::orderTypes(session, pay, body));
    layout->addWidget(PaySections::paymentMethods(pay, cart, body));
    layout->addWidget(PaySections::payment(pay, cart, session, body));
    layout->addWidget(PaySections::notes(pay, body));

    AppAlertDialogOptions options = payOptions(pay, body);
    options.cancelText = QStringLiteral("getBack");
    options.confirmText = QStringLiteral("pay");
    return heldWhileOpen(pay, AppDialogs::showAlertDialog(context, std::move(options)));
}

QFuture<void> quickPay(Session &session, QWidget *context, bool cashFirst)
{
    auto [cart, pay] = payHolders(context);
    if (!pay)
        return QtFuture::makeReadyFuture();
    pay->setQuickPay(true, cashFirst);
    pay->init(context, false);

    auto *body = new QuickPayBody(session, pay, cart);
    body->setObjectName(QStringLiteral("quickPayBody"));
    AppAlertDialogOptions options = payOptions(pay, body);
    // No button texts and no action row: the dialog offers no confirm button, so finishing is left
    // to the quick-pay body.
    options.confirmText.reset();
    options.cancelText.reset();
    options.hasActions = false;
    return heldWhileOpen(pay, AppDialogs::showAlertDialog(context, std::move(options)));
}
