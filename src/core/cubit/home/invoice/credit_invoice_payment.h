#pragma once

#include <QFuture>

#include "core/pricing/money.h"

class PayCubit;
class PayHost;
class QWidget;
class Session;
struct CreditInvoice;
struct PayRows;

// A payment on an earlier credit invoice, made in the pay dialog's rows.
// Part of PayCubit, whose prepareCreditPayment, changeCreditDiscount and
// payCredit say what each promises.
class CreditInvoicePayment
{
public:
    // `pay` is read through its public face and bounds the reply's lifetime.
    CreditInvoicePayment(PayCubit &pay, PayHost &host, PayRows &rows, Session &session)
        : _pay(pay), _host(host), _rows(rows), _session(session)
    {
    }

    void prepareCreditPayment(const CreditInvoice &invoice);
    void changeCreditDiscount();
    QFuture<void> payCredit(const QWidget *context, const CreditInvoice &invoice);
    Money left() const { return _left; }
    bool isPaying() const { return _paying; }

private:
    PayCubit &_pay;
    PayHost &_host;
    PayRows &_rows;
    Session &_session;
    bool _paying = false; // a payment on its way
    Money _left;          // what is left on the invoice being paid
};
