#pragma once

#include <QString>

class InvoiceCubit;
class PayCubit;
class Session;
class QWidget;
struct PaymentAccounts;

// The parts of the pay dialogs. Each binds its fields to the payment
// holder's texts, sends every choice to its operations and redraws itself
// from it on every state (PayView).
namespace PaySections {

// An account's name for the language ("text" when a name is absent).
QString accountName(const PaymentAccounts &a, const QString &language);

// Rate/amount radio buttons and the invoice discount field.
QWidget *discountAndInvoiceType(PayCubit *pay, InvoiceCubit *cart, QWidget *parent);
// The coupon code; Enter checks it with the back office.
QWidget *coupon(PayCubit *pay, QWidget *parent);
// Points to spend and the "pay with points" button.
QWidget *loyaltyPoints(PayCubit *pay, QWidget *parent);
// The donation amount and the charity.
QWidget *donation(PayCubit *pay, QWidget *parent);
// The "po" field and the invoice-type drop-down side by side.
QWidget *poAndInvoiceType(PayCubit *pay, InvoiceCubit *cart, QWidget *parent);
// Pick-up, local or delivery ("show_order_number" on); else nothing shown.
QWidget *orderTypes(Session &session, PayCubit *pay, QWidget *parent);
QWidget *notes(PayCubit *pay, QWidget *parent);
// The total due and the remaining amount (red below 0).
QWidget *amount(PayCubit *pay, QWidget *parent);
// The payment-method tiles.
QWidget *paymentMethods(PayCubit *pay, InvoiceCubit *cart, QWidget *parent);
// The rows of a multi-payment.
QWidget *payment(PayCubit *pay, InvoiceCubit *cart, const Session &session, QWidget *parent);

} // namespace PaySections
