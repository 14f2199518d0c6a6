/*
 * Puts the invoice panel and the products side by side inside a host for the keyboard shortcuts.
 * Key actions either open the payment and printer dialogs or change the cart directly. The cart's
 * state signal and the show event give the focus back to the host when nothing else should keep
 * it. The share of the width each pane gets follows the drawer holder's payment mode and is set
 * again on every build and show.
 */
#include "ui/screens/home/home_body.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/screen_util.h"
#include "ui/screens/home/body/invoice/invoice.h"
#include "ui/screens/home/body/invoice/pay/pay_dialogs.h"
#include "ui/screens/home/body/invoice/pop_ups/product_info_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/unit_pop_up.h"
#include "ui/screens/home/body/products/products.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "ui/screens/home/widgets/shortcut_host.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/searchable_dropdown.h"

HomeBody::HomeBody(Session &session, QWidget *parent) : BuildableWidget(parent), _session(session)
{
    setObjectName(QStringLiteral("homeBody"));
    // Both holders are looked up from the parent and may be null; the code below checks them
    // before each use.
    _drawer = BlocProvider::of<DrawerCubit>(parent);
    _cart = BlocProvider::of<InvoiceCubit>(parent);

    // The key actions hold this weak pointer, so one that runs after the body is gone does
    // nothing.
    QPointer<HomeBody> self(this);
    const QList<KeyAction> bindings{
        {Qt::Key_F2, false, QStringLiteral("search for products"), [] { SearchableDropdownState::openGlobal(); }},
        {Qt::Key_F6, false, QStringLiteral("f6Info"), [self] { if (self) quickPay(self->_session, self, false); }},
        {Qt::Key_F7, false, QStringLiteral("f7Info"), [self] { if (self) quickPay(self->_session, self, true); }},
        {Qt::Key_F8, false, QStringLiteral("f8Info"), [self] { if (self) pay(self->_session, self); }},
        {Qt::Key_F9, false, QStringLiteral("f9Info"), [self] { if (self) selectPrinterFromHome(self); }},
        {Qt::Key_F10, false, QStringLiteral("f10Info"), [self] { if (self && self->_cart) self->_cart->deleteData(); }},
        {Qt::Key_Plus, false, QStringLiteral("increaseLastLine"), [self] { if (self) self->lastLine(true); }},
        {Qt::Key_Plus, true, QStringLiteral("increaseLastLine"), [self] { if (self) self->lastLine(true); }},
        {Qt::Key_Minus, false, QStringLiteral("decreaseLastLine"), [self] { if (self) self->lastLine(false); }},
        {Qt::Key_Minus, true, QStringLiteral("decreaseLastLine"), [self] { if (self) self->lastLine(false); }},
    };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _host = new ShortcutHost(bindings, this);
    outer->addWidget(_host);

    _row = new QHBoxLayout(_host);
    auto *panel = new invoice_panel::Invoice(_session, _host);
    panel->setCartRowHooks(invoice_panel::CartRowHooks{
        .onProdNameTap = [s = &_session](QWidget *context, const Product &product, qsizetype line) {
            onProdNameTap(*s, context, product, line);
        },
        .onProductUnitTap = [s = &_session](QWidget *context, const QList<Product> &family) {
            onProductUnitTap(*s, context, family);
        }});
    _invoice = panel;
    _products = new Products(_session, _host);
    _row->addWidget(_invoice);
    // The spacing is a layout item of its own, which puts the products at index 2; applySplit()
    // relies on that index.
    _row->addSpacing(Length::w(8).rounded());
    _row->addWidget(_products);

    if (_cart) {
        // The cart asks for the focus back after a field of the panes had it;
        // an open dialog keeps it.
        connect(_cart, &InvoiceCubit::stateChanged, this, [this](const QString &state) {
            if (state != QStringLiteral("RefreshFocus"))
                return;
            // A dialog that is hidden or already closing no longer counts, so the host may take
            // the focus from it.
            const DialogFrame *dialog = DialogFrame::of(QApplication::focusWidget());
            if (!dialog || !dialog->isVisible() || dialog->isClosing())
                _host->takeFocus();
        });
    }
    build();
}

void HomeBody::applySplit()
{
    const bool fullPay = _drawer && _drawer->fillPayMode();
    // The factors 6 to 3 give the invoice two thirds of the width, 2 to 3 give it two fifths: of
    // 900 pixels to share that is 600 or 360, as far as the panes' size limits allow.
    _row->setStretch(0, fullPay ? 6 : 2);
    _row->setStretch(2, 3);
}

void HomeBody::build()
{
    const int side = Length::w(5).rounded();
    _row->setContentsMargins(side, 0, side, Length::h(5).rounded());
    applySplit();
}

void HomeBody::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    // The payment mode may have changed while the body was hidden, so the split is read again.
    applySplit();
    QPointer<ShortcutHost> host(_host);
    // Waits until control is back in the event loop, then takes the focus only if no widget in the
    // window has it, so a field that was focused meanwhile keeps it.
    QTimer::singleShot(0, _host, [host] {
        if (host && !host->window()->focusWidget())
            host->takeFocus();
    });
}

void HomeBody::lastLine(bool increase)
{
    // An empty cart has to stop here, since the index below would be -1; with three lines it is 2.
    if (!_cart || _cart->selectedProducts().isEmpty())
        return;
    const qsizetype last = _cart->selectedProducts().size() - 1;
    if (increase)
        _cart->increaseCounter(last);
    else
        _cart->decreaseCounter(last);
}
