#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>

#include "core/model/credit_invoice.h"
#include "core/model/init/payment_accounts.h"
#include "core/model/init/payment_methods.h"
#include "ui/helper/rebuild.h"

class AppButton;
class AppText;
class PayCubit;
class PayDropdown;
class PayFormField;
class Session;

// The credit payment dialog's form: one payment (amount, optional discount
// as an amount, method and account) on an invoice that is not fully paid.
// It works through the payment holder's first row; the cart is not touched.
// Redrawn on every state of the payment holder.
class PayCredit : public BuildableWidget
{
    Q_OBJECT
public:
    PayCredit(const Session &session, QWidget *openerContext, const CreditInvoice &row, QWidget *parent = nullptr);

    PayFormField *cashField() const { return _cash; }
    PayFormField *discountField() const { return _discount; }
    PayDropdown *methods() const { return _methods; }
    PayDropdown *accounts() const { return _accounts; }
    AppButton *finishButton() const { return _finish; }
    AppButton *exitButton() const { return _exit; }
    const QList<PaymentMethods> &offeredMethods() const { return _offered; }

    void finish();

protected:
    void build() override;

private:
    QList<PaymentAccounts> accountChoices() const;

    const Session &_session;
    QPointer<QWidget> _context;
    QPointer<PayCubit> _pay;
    CreditInvoice _row;
    QList<PaymentMethods> _offered;
    QList<PaymentAccounts> _accountChoices;
    AppText *_due;
    PayFormField *_cash;
    PayFormField *_discount;
    PayDropdown *_methods;
    PayDropdown *_accounts;
    AppButton *_finish;
    AppButton *_exit;
};

// Opens the credit payment dialog for one row over the opener's window and
// completes when it has closed (at once, with the notice "paymentLoading",
// while the start-up data is still loading or missing).
QFuture<void> payCredit(const Session &session, QWidget *openerContext, const CreditInvoice &row);
