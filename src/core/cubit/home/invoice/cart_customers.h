#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/model/customer.h"
#include "core/repository/customers_repository.h"

class CartHost;
class InvoiceCubit;
class QWidget;
class Session;

// The cart's customer: the store's customer list, the one chosen for the
// cart (whose price list and discount price its lines) and the loading of
// the list. Part of InvoiceCubit, which announces each change as its own
// state.
class CartCustomers
{
public:
    // `cart` is read through its public face and bounds the replies' lifetime.
    CartCustomers(InvoiceCubit &cart, CartHost &host, Session &session);

    const QList<Customer> &customers() const { return _customers; }
    const Customer &selected() const { return _selected; }
    std::optional<double> discount() const { return _discount; }

    // See InvoiceCubit::init, getCustomers, selectCustomer, showCustomerNotes,
    // appendCustomerNote, setCustomerPoints and isDefaultCustomer.
    QFuture<void> init(const QWidget *context, bool offline, bool same);
    QFuture<void> load(const QWidget *context);
    Customer select(const std::optional<Customer> &customer, bool withNotes);
    void showNotes(bool force);
    void appendNote(const QString &note);
    void setPoints(qint64 customerId, double points);
    bool isDefault() const;

    // Makes the customer the cart's, with its price list.
    void take(const Customer &customer);
    // Takes the listed customer with this id (the last match); none listed:
    // nothing changes, and false.
    bool takeListed(qint64 customerId);

private:
    InvoiceCubit &_cart;
    CartHost &_host;
    CustomersRepository _repository;
    QList<Customer> _customers;
    Customer _selected;
    std::optional<double> _discount;
};
