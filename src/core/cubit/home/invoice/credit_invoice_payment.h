#pragma once

#include <QFuture>

class PayCubit;
class QWidget;
struct CreditInvoice;

// A payment on an earlier credit invoice, made in the pay dialog's rows.
// Part of PayCubit, whose prepareCreditPayment, changeCreditDiscount and
// payCredit say what each promises.
class CreditInvoicePayment
{
public:
    explicit CreditInvoicePayment(PayCubit &pay) : _pay(pay) {}

    void prepareCreditPayment(const CreditInvoice &invoice);
    void changeCreditDiscount();
    QFuture<void> payCredit(const QWidget *context, const CreditInvoice &invoice);

private:
    PayCubit &_pay;
};
