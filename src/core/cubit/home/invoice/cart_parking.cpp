#include "core/cubit/home/invoice/cart_parking.h"

#include <QCoreApplication>
#include <QDateTime>
#include <chrono>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/tables/order.h"
#include "core/repository/invoice_repository.h"
#include "core/utils/app_localizations.h"
#include "core/session/session.h"

namespace {

// Local time to the microsecond: parked carts made from the cart all carry
// the empty invoice number, and their dates tell them apart.
QString parkedAt()
{
    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")) + QStringLiteral("%1").arg(micros % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

QFuture<bool> CartParking::suspend(const QWidget *context, bool skipEnsure)
{
    if (_host.refusedWhilePaying())
        return QtFuture::makeReadyFuture(false);
    if (_cart.selectedProducts().isEmpty()) {
        _host.toast(QStringLiteral("thereAreNoSelectedProducts"));
        return QtFuture::makeReadyFuture(false);
    }
    const bool table = _host.context().tableId && _host.context().tableId();
    if (!table && _cart.isDefaultCustomer()) {
        _host.toast(QStringLiteral("selectCustomerFirst"));
        return QtFuture::makeReadyFuture(false);
    }
    if (!_host.userSettings().maySuspendInvoices) {
        _host.toast(QStringLiteral("cannotSuspendInvoice"));
        return QtFuture::makeReadyFuture(false);
    }
    if (skipEnsure)
        return park(context);
    if (!_host.prompts().confirm)
        return QtFuture::makeReadyFuture(false);
    const QString text = LocaleEx::tr(QStringLiteral("ensure_suspend_msg")) + QLatin1Char(' ') + _cart.total();
    return _host.prompts().confirm(QStringLiteral("ensure_suspend"), text)
        .then(futureAnchor(), whileAlive(&_cart, [this, context](bool yes) {
            if (!yes)
                return QtFuture::makeReadyFuture(false);
            return park(context);
        }))
        .unwrap()
        .onFailed(futureAnchor(), [] { return false; }); // also the cart gone meanwhile
}

QFuture<bool> CartParking::park(const QWidget *context)
{
    Q_UNUSED(context)
    PendingInvoice cart;
    cart.customer = _cart.selectedCustomer();
    cart.tableId = _host.context().tableId ? _host.context().tableId() : std::nullopt;
    cart.orderId = cart.tableId && _host.context().orderId ? _host.context().orderId() : std::nullopt;
    // A served order stays that order when it is parked and brought back.
    if (_cart.servedOrder().orderId) {
        cart.orderId = _cart.servedOrder().orderId;
        if (!cart.tableId)
            cart.tableId = _cart.servedOrder().tableId;
    }
    cart.total = _cart.total().toStdString();
    cart.products = _cart.selectedProducts();
    cart.counters = _cart.counters();
    cart.date = parkedAt();
    cart.status = true;
    cart.invoiceNo = QString();

    QFuture<void> table = QtFuture::makeReadyFuture();
    if (cart.tableId && _host.context().parkOnTable) {
        try {
            table = _host.context().parkOnTable(cart.toOrder(_session.init()));
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the parked cart could not be left on its table:" << e.what();
        }
    }
    return table.onFailed(futureAnchor(), [](const std::exception &e) {
                    qCWarning(lcStore) << "the parked cart could not be left on its table:" << e.what();
                })
        .then(futureAnchor(), whileAlive(&_cart, [this, cart] {
            // The cart is emptied only once the parked one is on disk.
            if (!InvoiceRepository(_session).savePendingInvoices(cart)) {
                _host.toast(QStringLiteral("invoiceNotSuspended"));
                return false;
            }
            _cart.deleteData();
            _host.toast(QStringLiteral("invoiceSuspended"));
            return true;
        }));
}

QFuture<bool> CartParking::select(const PendingInvoice &invoice, std::function<void()> closePopUp,
                                   const QWidget *context)
{
    if (_host.refusedWhilePaying())
        return QtFuture::makeReadyFuture(false);
    if (_cart.selectedProducts().isEmpty()) {
        restore(invoice, closePopUp);
        return QtFuture::makeReadyFuture(true);
    }
    if (!_host.prompts().confirm)
        return QtFuture::makeReadyFuture(false);
    return _host.prompts().confirm(QStringLiteral("ensure_show"), LocaleEx::tr(QStringLiteral("ensure_show_msg")))
        .then(futureAnchor(), whileAlive(&_cart, [this, invoice, closePopUp, context](bool yes) {
                  if (!yes)
                      return QtFuture::makeReadyFuture(false);
                  // The restore goes on even when parking the current cart was refused.
                  return suspend(context, true).then(futureAnchor(), whileAlive(&_cart, [this, invoice, closePopUp](bool) {
                      restore(invoice, closePopUp);
                      return true;
                  }));
              }))
        .unwrap()
        .onFailed(futureAnchor(), [] { return false; }); // also the cart gone meanwhile
}

void CartParking::restore(const PendingInvoice &invoice, const std::function<void()> &closePopUp)
{
    // The listed customer is the freshest; one no longer listed (the list
    // not loaded, or the customer refused since) comes back as parked rather
    // than the cart passing to another customer.
    if (invoice.customer && invoice.customer->id && !_customers.takeListed(*invoice.customer->id))
        _customers.take(*invoice.customer);
    // Only the lines present in both lists: a stored cart whose lists
    // disagree never leaves the four cart lists out of step.
    const qsizetype lines = std::min(invoice.products.size(), invoice.counters.size());
    _host.replaceLines(invoice.products.mid(0, lines), invoice.counters.mid(0, lines), invoice.tableId, invoice.orderId);
    _host.announce(QStringLiteral("SelectPending"));
    _cart.getTotal();
    if (closePopUp)
        closePopUp();
    // Exactly the stored entry that came back; an order that was never
    // stored removes nothing.
    try {
        InvoiceRepository repository(_session);
        repository.removePendingInvoice(invoice);
        // The same order parked earlier is this cart now, not another one to sell.
        if (invoice.orderId)
            repository.removeParkedOrder(*invoice.orderId);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the restored cart could not be taken out of the parked carts:" << e.what();
    }
    _host.toast(QStringLiteral("invoiceRestored"));
    if (invoice.customerDiscountDropped)
        _host.toast(QStringLiteral("parkedDiscountDropped"));
}

