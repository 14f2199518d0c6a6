#pragma once

#include <QFuture>
#include <functional>

#include "core/model/invoice/pending_invoice.h"

class InvoiceCubit;
class QWidget;

// Parking the cart as a suspended invoice and bringing a parked cart (or a
// table's or menu order) back into it. Part of InvoiceCubit, whose
// suspendInvoice and selectPending say what each step promises.
class CartParking
{
public:
    explicit CartParking(InvoiceCubit &cart) : _cart(cart) {}

    QFuture<bool> suspend(const QWidget *context, bool skipEnsure);
    QFuture<bool> select(const PendingInvoice &invoice, std::function<void()> closePopUp, const QWidget *context);

private:
    QFuture<bool> park(const QWidget *context);
    void restore(const PendingInvoice &invoice, const std::function<void()> &closePopUp);

    InvoiceCubit &_cart;
};
