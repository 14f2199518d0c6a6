/*
 * Joins product picking, barcode scanning and the way to the add-product screen in one row.
 * Catalogue states arrive in followCatalogue(), which swaps the list and the loading bar and tells
 * the list when the catalogue has a new revision. Scans arrive in onScanned() and go on to the
 * cart. The scanner runs from the show event to the hide event, so a row that is not on screen
 * takes no scans. The cart, products and drawer are held weakly and checked before use.
 */
#include "ui/helper/screen_util.h"
#include "ui/screens/home/body/invoice/product_selector.h"

#include <QHBoxLayout>
#include <QStackedLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/session/session.h"
#include "core/cubit/home/products/products_cubit.h"
#include "ui/screens/home/body/invoice/add_button.h"
#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"
#include "ui/screens/home/body/invoice/item_selector.h"
#include "ui/screens/home/body/invoice/shimmer_bar.h"

namespace invoice_panel {

using namespace size_literals;

namespace {
// The add-product screen's entry in the drawer.
constexpr int addProductDrawerItem = 15;
} // namespace

ProductSelector::ProductSelector(Session &session, InvoiceCubit *cart, ProductsCubit *products, DrawerCubit *drawer,
                                 QWidget *parent)
    : BuildableWidget(parent), _cart(cart), _products(products), _drawer(drawer),
      _scanner(new BarcodeScannerListener(this))
{
    setObjectName(QStringLiteral("productRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The gap never falls below 3 pixels, however small the screen scale: a scaled width of 2
    // still gives 3.
    row->setSpacing(std::max(3, (4_w).rounded()));

    auto *column = new QWidget(this);
    _stack = new QStackedLayout(column);
    _shimmer = new ShimmerBar(column);
    // The list asks for the catalogue through this weak pointer, so it gets null instead of a
    // dangling reference once the holder is gone.
    const QPointer<ProductsCubit> catalogue(products);
    _list = new ItemSelector(
        session, cart, [catalogue]() -> const ProductCatalogue * { return catalogue ? &catalogue->catalogue() : nullptr; },
        column);
    _stack->addWidget(_list);
    _stack->addWidget(_shimmer);
    row->addWidget(column, 1);

    _add = new AddButton(
        [this] {
            if (_drawer)
                _drawer->changeScreen(DrawerCubit::addProductScreen, addProductDrawerItem);
        },
        std::nullopt, QStringLiteral("assets/icons/add.svg"), this);
    row->addWidget(_add, 0, Qt::AlignVCenter);

    connect(_scanner, &BarcodeScannerListener::scanned, this, &ProductSelector::onScanned);
    if (products)
        connect(products, &Cubit::stateChanged, this, &ProductSelector::followCatalogue);
    // Sets the first page and hands over a catalogue loaded before this row existed, for which no
    // state change would come.
    followCatalogue();
}

// The scanner is a child and is deleted only later, by the base destructor, so it is still valid
// here.
ProductSelector::~ProductSelector()
{
    _scanner->stop();
}

bool ProductSelector::showsLoading() const
{
    return _stack->currentWidget() == _shimmer;
}

void ProductSelector::followCatalogue()
{
    const bool loading = _products && _products->state() == QLatin1String("GetProductsLoading");
    _stack->setCurrentWidget(loading ? static_cast<QWidget *>(_shimmer) : _list);
    // The pane's searches, categories and paging leave the catalogue as it is.
    if (!_products || _products->catalogue().revision() == _listed)
        return;
    // The revision is remembered before the list is told. With 4 remembered, a state change at
    // revision 4 stops above, and one at revision 5 gets here once.
    _listed = _products->catalogue().revision();
    _list->catalogueChanged();
}

// An empty scan is dropped, as is one that comes when the cart is gone.
void ProductSelector::onScanned(const QString &text)
{
    if (_cart && !text.isEmpty())
        _cart->scanBarcode(text);
}

void ProductSelector::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    _scanner->start();
}

// A hide event can also come from the window system, as when the window is minimised; the widget
// then still counts as visible and the scanner keeps running.
void ProductSelector::hideEvent(QHideEvent *event)
{
    BuildableWidget::hideEvent(event);
    // Hidden with the body it belongs to (another body screen): scans stop.
    if (!isVisible())
        _scanner->stop();
}

} // namespace invoice_panel
