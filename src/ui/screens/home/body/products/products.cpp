/*
 * Builds the products pane and decides which of its pages is visible. The constructor creates the
 * loading bar, the row of controls and the page stack, then listens to the cubits.
 * productsChanged() is the centre: it reads the name of the new state, refreshes only the parts
 * that state touches and picks the page. The invoice cubit's changes reach the grid only as a new
 * price list. The cubits may be null, in which case the pane still builds and shows its empty
 * page.
 */
#include "ui/screens/home/body/products/products.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/repository/settings_repository.h"
#include "core/session/session.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/products/category_bar.h"
#include "ui/screens/home/body/products/loader.h"
#include "ui/screens/home/body/products/product_grid_model.h"
#include "ui/screens/home/body/products/products_item.h"
#include "ui/screens/home/body/pane_parts.h"
#include "ui/screens/home/body/tables/tables_pane.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_card.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"

namespace {
// The values are indexes into _pages, so they must follow the order of the addWidget() calls in
// the constructor. TablesPage comes last because it is added only when there is a TablesCubit.
enum Page { GridPage, LoadingPage, EmptyPage, TablesPage };

// The add-product screen of the drawer and its drawer item.
constexpr int kAddProductScreen = 6;
constexpr int kAddProductItem = 15;
} // namespace

Products::Products(Session &session, QWidget *parent)
    : BuildableWidget(parent)
    , _session(session)
    , _products(BlocProvider::of<ProductsCubit>(parent))
    , _invoice(BlocProvider::of<InvoiceCubit>(parent))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    _loader = new Loader(_products, content);
    column->addWidget(_loader);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    AppButtonOptions tablesOptions;
    tablesOptions.translation = QStringLiteral("tables");
    tablesOptions.fontSize = Length::sp(9);
    tablesOptions.height = Length::h(20);
    tablesOptions.onTap = [this] {
        if (_products)
            _products->toggleTables();
    };
    _tablesButton = new AppButton(AppColors::deepYellow(), tablesOptions, content);
    bar->addWidget(_tablesButton);
    _categories = new CategoryBar(_session, _products, content);
    bar->addWidget(_categories, 4);
    _search = paneSearchField(
        content, QStringLiteral("search"),
        [this](const QString &text) {
            if (_products)
                _products->search(text);
        },
        _invoice);
    bar->addWidget(_search, 1);
    // Four fifths and one fifth, whatever the chips' or the field's own
    // preferred widths (a long Arabic chip row otherwise squeezed the field).
    for (QWidget *part : {static_cast<QWidget *>(_categories), static_cast<QWidget *>(_search)}) {
        // With the preferred widths ignored, the stretch factors 4 and 1 decide alone: of 500
        // pixels the chips get 400 and the field 100.
        QSizePolicy policy = part->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        part->setSizePolicy(policy);
    }
    column->addLayout(bar);

    _pages = new QStackedWidget(content);
    _grid = new ProductsItem(_session, _products, _invoice, BlocProvider::of<PayCubit>(parent), _pages);
    _pages->addWidget(_grid);
    _pages->addWidget(paneLoadingPage(_pages));
    auto *empty = new QWidget(_pages);
    auto *emptyLayout = new QHBoxLayout(empty);
    emptyLayout->addStretch(1);
    AppTextOptions noProducts;
    noProducts.translation = QStringLiteral("noProducts");
    emptyLayout->addWidget(new AppText(noProducts, empty));
    AppTextOptions addProduct;
    addProduct.translation = QStringLiteral("addProduct");
    addProduct.color = AppColors::deepYellow();
    // The drawer's cubit is looked up at the tap, not while the pane is being built; if none is
    // found, the tap does nothing.
    addProduct.onTap = [this] {
        if (auto *drawer = BlocProvider::of<DrawerCubit>(this))
            drawer->changeScreen(kAddProductScreen, kAddProductItem);
    };
    emptyLayout->addWidget(new AppText(addProduct, empty));
    emptyLayout->addStretch(1);
    _pages->addWidget(empty);
    column->addWidget(_pages, 1);

    // The tables view takes the place of the category bar and the grid.
    if (auto *tables = BlocProvider::of<TablesCubit>(parent)) {
        // Without a TablesCubit _tablesPane stays null and the tables page is never chosen. The
        // bar's stretch of 5 equals the 4 and 1 of the chips and the field, whose place it takes;
        // it starts hidden.
        _tablesPane = new TablesPane(_session, tables, _invoice, BlocProvider::of<PayCubit>(parent), content, _pages);
        bar->addWidget(_tablesPane->bar(), 5);
        _pages->addWidget(_tablesPane->body());
        _tablesPane->bar()->hide();
    }

    AppCardOptions card;
    card.content = content;
    card.fullWidth = true;
    card.radius = BorderRadius::all(Length::r(AppCorners::lg));
    _card = new AppCard(card, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);

    if (_products)
        connect(_products, &Cubit::stateChanged, this, &Products::productsChanged);
    if (_invoice) {
        // Set once by hand, since the connection below reports only later changes.
        _grid->gridModel()->setPriceList(_invoice->priceList());
        connect(_invoice, &Cubit::stateChanged, this, [this](const QString &state) {
            // A drop-down's new hits change no price.
            if (state != QLatin1String("FilteredItems"))
                _grid->gridModel()->setPriceList(_invoice->priceList());
        });
    }
    // Brings the pane in line with the state the cubit is already in, for which no signal will
    // come. It must stay after the creation of the loader, chips, field, grid and pages, which
    // productsChanged() uses without null checks.
    productsChanged(_products ? _products->state() : QString());
    build();
}

void Products::productsChanged(const QString &state)
{
    // States are compared by name, so a renamed state in the cubit would silently stop the refresh
    // here. The prefix also covers GetCategoriesLoading.
    const bool categoriesChanged = state.startsWith(QStringLiteral("GetCategories"))
        || state == QStringLiteral("ChooseCategory") || state == QStringLiteral("Init");
    if (categoriesChanged)
        _categories->refresh();
    // Loading categories, searching and choosing a category leave the loading bar as it is; every
    // other state refreshes it.
    if (state != QStringLiteral("GetCategoriesLoading") && state != QStringLiteral("Search")
        && state != QStringLiteral("ChooseCategory"))
        _loader->refresh();
    // A search or another category puts a different list in the grid, so it starts at the top.
    // Other states keep the scroll position.
    const bool fromTop = state == QStringLiteral("Search") || state == QStringLiteral("ChooseCategory");
    _grid->gridModel()->refresh(fromTop);
    if (fromTop)
        _grid->scrollToTop();
    // The search field shows the holder's query (a category resets it).
    if (_products && _search->text() != _products->query())
        _search->setText(_products->query());
    // Later checks win: loading goes before empty, and tables before both. An empty catalogue that
    // is still loading therefore shows the loading page, not "noProducts". Emptiness is asked of
    // catalogue(), not of the search's hits.
    Page page = GridPage;
    if (state == QStringLiteral("GetProductsLoading") || (_products && _products->storeProgress()))
        page = LoadingPage;
    else if (!_products || _products->catalogue().isEmpty())
        page = EmptyPage;
    const bool tables = _tablesPane && _products && _products->showTables();
    if (tables)
        page = TablesPage;
    // The chips and field share the row with the tables bar, so exactly one of the two sets is
    // shown.
    _categories->setVisible(!tables);
    _search->setVisible(!tables);
    if (_tablesPane)
        _tablesPane->bar()->setVisible(tables);
    _pages->setCurrentIndex(page);
    refreshTablesButton();
}

void Products::refreshTablesButton()
{
    if (!_tablesButton)
        return;
    // Read from the store on each call, so a changed setting takes effect at the next state
    // change, show or rebuild.
    const bool on = SettingsRepository(_session.store()).tables();
    _tablesButton->setVisible(on);
    if (!on || !_products)
        return;
    // A selected table: "table" and its number (the switch does nothing then).
    if (const auto &table = _products->selectedTable()) {
        // The cast to qint64 shows the number without decimals; a table without a number reads
        // "NA".
        const QString number = table->tableNumber ? QString::number(qint64(table->tableNumber->value())) : QStringLiteral("NA");
        _tablesButton->setText(AppText::translate(this, QStringLiteral("table")) + number);
        return;
    }
    // The caption names the view a tap leads to, not the one on display.
    _tablesButton->setTranslation(_products->showTables() ? QStringLiteral("products") : QStringLiteral("tables"));
}

void Products::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    refreshTablesButton();
}

void Products::build()
{
    refreshTablesButton(); // the caption in the language of the moment
    // The grid's own direction mirrors both the painted tiles and the pin's click area, so it is
    // set before the columns are laid out again.
    _grid->setLayoutDirection(layoutDirection());
    _grid->relayout();
    _categories->refresh();
}
