#pragma once

#include <QFuture>

#include "core/cubit/home/invoice/pay_cubit_hooks.h"

class PayCubit;
class QWidget;
class Session;
struct Invoice;
struct PrintRequest;

// Hands a sale just paid, an earlier invoice or the day's sales to printing:
// the A4 page, the after-payment preview, the printers dialog or the chosen
// printer, as the stored switches say; a sale just paid leaves the cart once
// it is handed over. Part of PayCubit, whose selectPrinter and showPdf say
// what each promises; it reads only the holder's public cart and saving
// state, and the paper stored in the session's store.
class SalePrintHandoff
{
public:
    SalePrintHandoff(PayCubit &pay, Session &session) : _pay(pay), _session(session) {}

    void setPrinting(PayPrinting printing) { _printing = std::move(printing); }
    QFuture<void> selectPrinter(const QWidget *context, const PrintRequest &request);
    void showPdf(const QWidget *context, const Invoice &invoice);

private:
    PayCubit &_pay;
    Session &_session;
    PayPrinting _printing;
};
