#include "core/cubit/home/invoice/cart_customers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/helpers/failure_message.h"
#include "core/network/my_connectivity.h"
#include "core/repository/refused_reply_error.h"

CartCustomers::CartCustomers(InvoiceCubit &cart, CartHost &host, Session &session)
    : _cart(cart), _host(host), _repository(session)
{
}

void CartCustomers::take(const Customer &customer)
{
    _selected = customer;
}

QFuture<void> CartCustomers::init(const QWidget *context, bool offline, bool same)
{
    const auto finish = [this, offline] {
        // Without any customer the walk-in customer stands in for the default one.
        Customer chosen;
        if (!_customers.isEmpty())
            chosen = offline ? _customers.constLast() : _customers.constFirst();
        take(chosen);
        // A customer chosen while the cart has lines changes their prices and
        // discounts: the totals must follow the customer shown.
        if (!_cart.selectedProducts().isEmpty())
            _cart.getTotal();
        _host.announce(QStringLiteral("Init"));
    };
    const QPointer<const QWidget> guard(context);
    // The stored list is read on a worker: a big one would hold the window.
    return _repository.readCachedCustomers()
        .onFailed([](const std::exception &e) {
            // An unreadable cache is no cache: the list is loaded again.
            qCWarning(lcStore) << "the stored customers cannot be read:" << e.what();
            return std::optional<QList<Customer>>();
        })
        .then(futureAnchor(),
              whileAlive(&_cart, [this, finish, same, guard](const std::optional<QList<Customer>> &cached) -> QFuture<void> {
                  // Another site's customers are never offered: they are loaded afresh.
                  if (!cached || !same) {
                      if (!connectivity().isOnline() && _cart.feedback())
                          _cart.feedback()->showNetworkError(guard.data());
                      // Tried even offline: its failure is reported like any other.
                      return _cart.getCustomers(guard.data()).then(futureAnchor(), whileAlive(&_cart, [finish] { finish(); }));
                  }
                  _customers = *cached;
                  finish();
                  return QtFuture::makeReadyFuture();
              }))
        .unwrap();
}

QFuture<void> CartCustomers::load(const QWidget *context)
{
    _host.announce(QStringLiteral("GetCustomersLoading"));
    // The dialog falls back to the main window when the context is gone meanwhile.
    const QPointer<const QWidget> guard(context);
    const CustomersRepository repository = _repository;
    const auto took = [this](const QList<Customer> &customers) {
        _customers = customers;
        take(_customers.isEmpty() ? Customer{} : _customers.constFirst());
        _host.announce(QStringLiteral("GetCustomersSuccess"));
    };
    const auto failed = [this, guard](const std::exception_ptr &error) {
        const QString text = FailureMessage::of(error, "loading the customers");
        if (text != FailureMessage::key(FailureMessage::Kind::SessionEnded))
            _host.errorDialog(guard.data(), text);
        _host.announce(QStringLiteral("GetCustomersFailed"));
    };
    return repository.getCustomers().then(futureAnchor(), whileAlive(&_cart, [this, repository, took, failed](QFuture<CustomersReply> done) {
        try {
            const CustomersReply reply = done.result();
            // Customers made offline that the back office refused: the
            // reason now, the record in the refused-sales dialog.
            for (const QString &notice : reply.refusals)
                _host.toast(notice);
            if (reply.reply.status > 299)
                throw RefusedReplyError(reply.reply.status);
            if (reply.customers) {
                took(*reply.customers); // read, completed and cached by the repository
                return QtFuture::makeReadyFuture();
            }
            // Another 2xx reply: its body must be the list all the same.
            return repository.readReply(reply.reply).then(futureAnchor(), whileAlive(&_cart, [took, failed](QFuture<QList<Customer>> read) {
                try {
                    took(read.result());
                } catch (...) {
                    failed(std::current_exception());
                }
            }));
        } catch (...) {
            failed(std::current_exception());
            return QtFuture::makeReadyFuture();
        }
    })).unwrap();
}

Customer CartCustomers::select(const std::optional<Customer> &customer, bool withNotes)
{
    // Without a customer list the walk-in customer stands in for the default one.
    const Customer chosen = customer ? *customer : (_customers.isEmpty() ? Customer{} : _customers.constFirst());
    _discount = chosen.discount.value();
    _selected = chosen;
    _cart.getTotal();
    if (withNotes)
        showNotes(false);
    _host.announce(QStringLiteral("GetDiscount"));
    return chosen;
}

void CartCustomers::showNotes(bool force)
{
    // After a short pause, so the customer row shows the new customer first.
    QTimer::singleShot(100, &_cart, [this, force] {
        CartFeedback *feedback = _host.feedback();
        if (!feedback)
            return;
        if (force)
            feedback->customerNotes();
        else if (!_selected.notes.isEmpty())
            feedback->chosenCustomerNotes();
    });
}

void CartCustomers::appendNote(const QString &note)
{
    _selected.notes.append(note);
    for (Customer &customer : _customers) {
        if (customer.id && customer.id == _selected.id)
            customer.notes.append(note);
    }
    _host.announce(QStringLiteral("CustomerNotesChanged"));
}

void CartCustomers::setPoints(qint64 customerId, double points)
{
    for (Customer &customer : _customers)
        if (customer.id == customerId)
            customer.points = JsonNumber(points);
    if (_selected.id == customerId)
        _selected.points = JsonNumber(points);
    _host.announce(QStringLiteral("CustomerPointsChanged"));
}


bool CartCustomers::isDefault() const
{
    if (!_selected.id)
        return true;
    return !_customers.isEmpty() && _customers.constFirst().id == _selected.id;
}

bool CartCustomers::takeListed(qint64 customerId)
{
    bool listed = false;
    for (const Customer &customer : std::as_const(_customers)) {
        if (customer.id == customerId) {
            take(customer); // the last match wins
            listed = true;
        }
    }
    return listed;
}
