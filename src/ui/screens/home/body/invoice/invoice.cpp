/*
 * Assembles the invoice panel and links its parts to the cubits found above it in the widget tree.
 * Cart states go through followCart, which refreshes the list, total, pay bar and customer row;
 * the pay cubit refreshes the pay bar alone. The drawer's states only switch full-pay mode, which
 * arrange passes on to the selectors, list and total. Dialogs are opened through callbacks that
 * hold guarded pointers to the panel.
 */
#include "ui/screens/home/body/invoice/invoice.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "ui/helper/app_cart_feedback.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/customer_notes.h"
#include "ui/screens/home/body/invoice/customer_selector.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_pop_up.h"
#include "ui/screens/home/body/invoice/product_selector.h"
#include "ui/screens/home/body/invoice/total.h"

namespace invoice_panel {

using namespace size_literals;

// The cubits are looked up from the parent, so it must already sit below their providers. Each one
// is checked before it is connected, and the panel is still built without them.
Invoice::Invoice(Session &session, QWidget *parent)
    : BuildableWidget(parent), _session(session), _cart(BlocProvider::of<InvoiceCubit>(parent)),
      _payCubit(BlocProvider::of<PayCubit>(parent)), _products(BlocProvider::of<ProductsCubit>(parent)),
      _drawer(BlocProvider::of<DrawerCubit>(parent))
{
    setObjectName(QStringLiteral("invoicePanel"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    _selectors = new QBoxLayout(QBoxLayout::TopToBottom);
    _productSelector = new ProductSelector(_session, _cart, _products, _drawer, this);
    _customerSelector = new CustomerSelector(_session, _cart, _drawer, this);
    _selectors->addWidget(_productSelector, 1);
    _selectors->addWidget(_customerSelector, 1);
    column->addLayout(_selectors);
    column->addSpacing((5_h).rounded());
    // The list asks for the catalogue through this guarded copy, so it gets null instead of a
    // dangling pointer once the products cubit is gone.
    QPointer<ProductsCubit> products = _products;
    _list = new SelectedProductsList(
        _session, _cart,
        [products]() -> const ProductCatalogue * { return products ? &products->catalogue() : nullptr; }, this);
    column->addWidget(_list, 1);
    _total = new Total(_cart, this);
    column->addWidget(_total);
    column->addSpacing((5_h).rounded());
    _pay = new Pay(_session, _cart, _payCubit, this);
    column->addWidget(_pay);

    if (_cart) {
        connect(_cart, &Cubit::stateChanged, this, &Invoice::followCart);
        // The notes dialog is this panel's: the cart opens it through its feedback.
        if (auto *feedback = dynamic_cast<AppCartFeedback *>(_cart->feedback())) {
            // The feedback object keeps the callback and is not tied to the panel's lifetime, so
            // both the panel and its cart are checked when it runs. A cart with another kind of
            // feedback gets no callback.
            QPointer<Invoice> self(this);
            feedback->setShowCustomerNotes([self](bool modeless) {
                if (self && self->_cart)
                    CustomerNotes::open(self->_session, self, self->_cart, modeless);
            });
        }
    }
    if (_cart) {
        // The pay bar parks the cart and opens the parked carts.
        QPointer<Invoice> self(this);
        _pay->setActions(PayBarActions{.suspendInvoice =
                                           [self] {
                                               if (self && self->_cart)
                                                   self->_cart->suspendInvoice(self);
                                           },
                                       .pendingInvoices =
                                           [self] {
                                               if (self && self->_cart)
                                                   showPendingInvoices(self->_session, self, self->_cart);
                                           }});
    }
    // Pay is the receiver, so the connection ends with it, and the list and total are not
    // refreshed for payment changes.
    if (_payCubit)
        connect(_payCubit, &Cubit::stateChanged, _pay, &Pay::refresh);
    if (_drawer) {
        connect(_drawer, &Cubit::stateChanged, this, [this] { setFillPayMode(_drawer->fillPayMode()); });
        // Written directly, since arrange runs just below; setFillPayMode would arrange the panel
        // twice.
        _fillPayMode = _drawer->fillPayMode();
    }
    arrange();
    build();
    // No state name is given, so the FilteredItems exit is not taken and every part gets its first
    // refresh.
    followCart({});
}

BarcodeScannerListener *Invoice::scanner() const
{
    return _productSelector->scanner();
}

void Invoice::setCartRowHooks(CartRowHooks hooks)
{
    _list->setHooks(std::move(hooks));
}

void Invoice::setFillPayMode(bool on)
{
    // The drawer reports every state change, not just a switch of mode; without this check each
    // one would lay the panel out again.
    if (on == _fillPayMode)
        return;
    _fillPayMode = on;
    arrange();
}

void Invoice::arrange()
{
    // Full-pay mode: the two selector rows side by side; otherwise stacked.
    _selectors->setDirection(_fillPayMode ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The gap follows the direction: scaled by width between rows side by side, by height between
    // stacked ones.
    _selectors->setSpacing(_fillPayMode ? (7_w).rounded() : (3_h).rounded());
    _list->setFillPayMode(_fillPayMode);
    _total->setFillPayMode(_fillPayMode);
}

// Refreshes all four parts whatever the state, because they read the cart themselves. The early
// exit keeps typing in a search field from refreshing the whole panel at each new set of hits.
void Invoice::followCart(const QString &state)
{
    // A drop-down's new hits change nothing of the cart.
    if (state == QLatin1String("FilteredItems"))
        return;
    _list->refresh();
    _total->refresh();
    _pay->refresh();
    _customerSelector->refresh();
}

// Applies again what depends on the screen scale or theme: margins, the spacing set by arrange,
// and the card colour through a repaint. The margin never falls below 4, so an 8_r that scales to
// 3 still gives 4.
void Invoice::build()
{
    const int margin = std::max(4, (8_r).rounded());
    layout()->setContentsMargins(margin, margin, margin, margin);
    arrange();
    update();
}

// Paints the card as a rounded shape and leaves the corners outside it untouched, so what lies
// behind the panel shows there. The colour is read at each paint, so a repaint is enough after a
// theme change.
void Invoice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = AppCorners::xlgRadius().px();
    path.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(path, themeOf(this).cardColor);
}

} // namespace invoice_panel
