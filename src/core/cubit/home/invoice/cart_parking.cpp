#include "core/cubit/home/invoice/cart_parking.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <chrono>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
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
    if (_cart.refusedWhilePaying())
        return QtFuture::makeReadyFuture(false);
    if (_cart._selectedProducts.isEmpty()) {
        _cart.toast(QStringLiteral("thereAreNoSelectedProducts"));
        return QtFuture::makeReadyFuture(false);
    }
    const bool table = _cart._context.tableId && _cart._context.tableId();
    if (!table && _cart.isDefaultCustomer()) {
        _cart.toast(QStringLiteral("selectCustomerFirst"));
        return QtFuture::makeReadyFuture(false);
    }
    if (!_cart.userSettings().maySuspendInvoices) {
        _cart.toast(QStringLiteral("cannotSuspendInvoice"));
        return QtFuture::makeReadyFuture(false);
    }
    if (skipEnsure)
        return park(context);
    if (!_cart._prompts.confirm)
        return QtFuture::makeReadyFuture(false);
    const QString text = LocaleEx::tr(QStringLiteral("ensure_suspend_msg")) + QLatin1Char(' ') + _cart._total;
    return _cart._prompts.confirm(QStringLiteral("ensure_suspend"), text)
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(&_cart), context](bool yes) {
            if (!self || !yes)
                return QtFuture::makeReadyFuture(false);
            return park(context);
        })
        .unwrap()
        .onFailed(futureAnchor(), [] { return false; });
}

QFuture<bool> CartParking::park(const QWidget *context)
{
    Q_UNUSED(context)
    PendingInvoice cart;
    cart.customer = _cart._customers.selected();
    cart.tableId = _cart._context.tableId ? _cart._context.tableId() : std::nullopt;
    cart.orderId = cart.tableId && _cart._context.orderId ? _cart._context.orderId() : std::nullopt;
    // A served order stays that order when it is parked and brought back.
    if (_cart._served.orderId) {
        cart.orderId = _cart._served.orderId;
        if (!cart.tableId)
            cart.tableId = _cart._served.tableId;
    }
    cart.total = _cart._total.toStdString();
    cart.products = _cart._selectedProducts;
    cart.counters = _cart._counters;
    cart.date = parkedAt();
    cart.status = true;
    cart.invoiceNo = QString();

    QFuture<void> table = QtFuture::makeReadyFuture();
    if (cart.tableId && _cart._context.parkOnTable) {
        try {
            table = _cart._context.parkOnTable(cart.toOrder(_cart._session.init()));
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "the parked cart could not be left on its table:" << e.what();
        }
    }
    return table.onFailed(futureAnchor(), [](const std::exception &e) {
                    qCWarning(lcStore) << "the parked cart could not be left on its table:" << e.what();
                })
        .then(futureAnchor(), [this, self = QPointer<InvoiceCubit>(&_cart), cart] {
            if (!self)
                return false;
            // The cart is emptied only once the parked one is on disk.
            if (!InvoiceRepository(_cart._session).savePendingInvoices(cart)) {
                _cart.toast(QStringLiteral("invoiceNotSuspended"));
                return false;
            }
            _cart.deleteData();
            _cart.toast(QStringLiteral("invoiceSuspended"));
            return true;
        });
}

QFuture<bool> CartParking::select(const PendingInvoice &invoice, std::function<void()> closePopUp,
                                   const QWidget *context)
{
    if (_cart.refusedWhilePaying())
        return QtFuture::makeReadyFuture(false);
    if (_cart._selectedProducts.isEmpty()) {
        restore(invoice, closePopUp);
        return QtFuture::makeReadyFuture(true);
    }
    if (!_cart._prompts.confirm)
        return QtFuture::makeReadyFuture(false);
    return _cart._prompts.confirm(QStringLiteral("ensure_show"), LocaleEx::tr(QStringLiteral("ensure_show_msg")))
        .then(futureAnchor(),
              [this, self = QPointer<InvoiceCubit>(&_cart), invoice, closePopUp, context](bool yes) {
                  if (!self || !yes)
                      return QtFuture::makeReadyFuture(false);
                  // The restore goes on even when parking the current cart was refused.
                  return suspend(context, true).then(futureAnchor(), [this, self, invoice, closePopUp](bool) {
                      if (!self)
                          return false;
                      restore(invoice, closePopUp);
                      return true;
                  });
              })
        .unwrap()
        .onFailed(futureAnchor(), [] { return false; });
}

void CartParking::restore(const PendingInvoice &invoice, const std::function<void()> &closePopUp)
{
    if (invoice.customer && invoice.customer->id)
        _cart._customers.takeListed(*invoice.customer->id);
    // Only the lines present in both lists: a stored cart whose lists
    // disagree never leaves the four cart lists out of step.
    const qsizetype lines = std::min(invoice.products.size(), invoice.counters.size());
    _cart.clearLines();
    _cart._served = InvoiceCubit::ServedOrder{invoice.tableId, invoice.orderId};
    _cart._selectedProducts = invoice.products.mid(0, lines);
    _cart._counters = invoice.counters.mid(0, lines);
    for (qsizetype i = 0; i < lines; ++i) {
        _cart._priceControllers.append(CartTextField::atEnd(Money::text2(_cart._selectedProducts[i].price())));
        _cart._counterControllers.append(CartTextField::atEnd(PriceFormatter::format(_cart._counters[i])));
    }
    _cart.emitState(QStringLiteral("SelectPending"));
    _cart.getTotal();
    if (closePopUp)
        closePopUp();
    // Exactly the stored entry that came back; an order that was never
    // stored removes nothing.
    try {
        InvoiceRepository(_cart._session).removePendingInvoice(invoice);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the restored cart could not be taken out of the parked carts:" << e.what();
    }
    _cart.toast(QStringLiteral("invoiceRestored"));
}

