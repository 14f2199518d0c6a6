#pragma once

#include <QFuture>
#include <functional>

#include "core/model/invoice/pending_invoice.h"

class CartCustomers;
class CartHost;
class InvoiceCubit;
class Session;
class QWidget;

// Parking the cart as a suspended invoice and bringing a parked cart (or a
// table's or menu order) back into it. Part of InvoiceCubit, whose
// suspendInvoice and selectPending say what each step promises.
class CartParking
{
public:
    // `cart` is read through its public face and bounds the replies' lifetime;
    // a restored cart's customer is taken from `customers`.
    CartParking(InvoiceCubit &cart, CartHost &host, CartCustomers &customers, Session &session)
        : _cart(cart), _host(host), _customers(customers), _session(session)
    {
    }

    QFuture<bool> suspend(const QWidget *context, bool skipEnsure);
    QFuture<bool> select(const PendingInvoice &invoice, std::function<void()> closePopUp, const QWidget *context);

private:
    QFuture<bool> park(const QWidget *context);
    void restore(const PendingInvoice &invoice, const std::function<void()> &closePopUp);

    InvoiceCubit &_cart;
    CartHost &_host;
    CartCustomers &_customers;
    Session &_session;
};
