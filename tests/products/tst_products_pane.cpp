#include <QApplication>
#include "core/session/session.h"
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QSignalSpy>
#include <QTest>

#include "screen_look.h"
#include "../repository/repository_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/network/my_connectivity.h"
#include "ui/helper/screen_util.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_fonts.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/products/category_bar.h"
#include "ui/screens/home/body/products/loader.h"
#include "ui/screens/home/body/products/product_grid_model.h"
#include "ui/screens/home/body/products/product_tile_delegate.h"
#include "ui/screens/home/body/products/products.h"
#include "ui/screens/home/body/products/products_item.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/grid_cell_width.h"

namespace {

// A stored catalogue of n products written as text (quick to make for 100,000).
void storeCatalogue(LocalStore &store, int n, int pinnedEvery = 0)
{
    QString text = QStringLiteral("[");
    for (int i = 0; i < n; ++i) {
        if (i)
            text += QLatin1Char(',');
        text += QStringLiteral(R"({"id":%1,"ar_name":"منتج %2","en_name":"Product %2","price":%3,)"
                               R"("barcode":"%4","available_count":%5,"fixed":%6})")
                    .arg(1000 + i)
                    .arg(i)
                    .arg(5 + (i % 40) * 0.25)
                    .arg(6280000000000LL + i)
                    .arg(i % 7)
                    .arg(pinnedEvery && i % pinnedEvery == 0 ? QStringLiteral("true") : QStringLiteral("false"));
    }
    text += QLatin1Char(']');
    store.saveData(ProductsRepository::productsKey, text);
    store.saveData(ProductsRepository::totalKey, qint64(n));
}

} // namespace

class TestProductsPane : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

private Q_SLOTS:
    void initTestCase() { AppFonts::load(); }
    void init()
    {
        bo.startOnline();
        ScreenUtil::setWindowSize(QSizeF(1100, 600));
        useLook(bo.session, QStringLiteral("en"), false);
    }
    void cleanup() { bo.stop(); }

    // 100,000 products: the grid model holds positions, shows the pinned
    // ones and then 30 at a time, and searches the whole catalogue.
    void bigCatalogueModel()
    {
        storeCatalogue(bo.store, 100000, 10000);
        CategoriesRepository(bo.session).saveCategories({}, {});
        // Offline: the back office's catalogue does not replace the stored one meanwhile.
        connectivity().handleChange(MyConnectivity::Kind::None);
        ProductsCubit cubit{bo.session};
        await(cubit.init(true), 60000);
        QCOMPARE(cubit.catalogue().size(), 100000);
        ProductGridModel model(bo.session, &cubit);
        QCOMPARE(model.rowCount(), 10 + 30);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("Product 0"));
        QCOMPARE(model.index(0).data(ProductGridModel::PinnedRole).toBool(), true);
        QCOMPARE(model.index(10).data().toString(), QStringLiteral("Product 1"));
        QCOMPARE(model.index(10).data(ProductGridModel::BarcodeRole).toString(), QStringLiteral("6280000000001"));
        QCOMPARE(model.index(10).data(ProductGridModel::PriceRole).toDouble(), 5.25);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        model.refresh();
        QCOMPARE(model.rowCount(), 10 + 60);

        cubit.search(QStringLiteral("product 9999"));
        QTRY_VERIFY(!cubit.searching());
        model.refresh();
        // 9999 and 99990..99999, the closest first; pinned ones stay in front.
        QCOMPARE(model.rowCount(), 10 + 11);
        QCOMPARE(model.index(10).data().toString(), QStringLiteral("Product 9999"));
        bo.session.language = QStringLiteral("ar");
        QCOMPARE(model.index(10).data().toString(), QStringLiteral("منتج 9999"));
        // Loading, paging the grid and searching built only the tiles asked for.
        QVERIFY(cubit.catalogue().builtCount() <= 10 + 60 + 11);
    }

    // Every product pinned by the back office: the grid shows them 30 at a
    // time like the others, so a price change or a search redraws the tiles
    // shown, never the whole catalogue.
    void everyProductPinnedIsShownAPageAtATime()
    {
        storeCatalogue(bo.store, 5000, 1);
        CategoriesRepository(bo.session).saveCategories({}, {});
        connectivity().handleChange(MyConnectivity::Kind::None);
        ProductsCubit cubit{bo.session};
        await(cubit.init(true), 60000);
        QCOMPARE(cubit.pinnedProducts().size(), 5000);
        ProductGridModel model(bo.session, &cubit);
        QCOMPARE(model.rowCount(), 30);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 60);
        QCOMPARE(model.index(59).data().toString(), QStringLiteral("Product 59"));
        QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
        model.pricesChanged();
        QCOMPARE(redrawn.size(), 1);
        QCOMPARE(redrawn.first().at(1).value<QModelIndex>().row(), 59);
        model.refresh(true); // a new search starts again at the first 30
        QCOMPARE(model.rowCount(), 30);
    }

    // A search's answer changes the rows in place: only the tiles that show
    // another product are redrawn, the pinned ones in front stay as they are.
    void aSearchRedrawsOnlyTheTilesItChanges()
    {
        storeCatalogue(bo.store, 5000, 1000);
        CategoriesRepository(bo.session).saveCategories({}, {});
        connectivity().handleChange(MyConnectivity::Kind::None);
        ProductsCubit few{bo.session};
        await(few.init(true), 60000);
        ProductGridModel tiles(bo.session, &few);
        QCOMPARE(tiles.rowCount(), 5 + 30);
        QSignalSpy reset(&tiles, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&tiles, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&tiles, &QAbstractItemModel::rowsRemoved);
        few.search(QStringLiteral("product 4999"));
        QTRY_VERIFY(!few.searching());
        tiles.refresh(true);
        QCOMPARE(tiles.rowCount(), 5 + 1);
        QCOMPARE(tiles.index(5).data().toString(), QStringLiteral("Product 4999"));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 5);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), 5);
        QCOMPARE(removed.size(), 1);
        tiles.refresh(); // the same answer again: nothing to redraw
        QCOMPARE(changed.size(), 1);
        QCOMPARE(removed.size(), 1);
    }

    void columns()
    {
        QCOMPARE(ProductsItem::columnsFor(1200, false), 5);
        QCOMPARE(ProductsItem::columnsFor(1300, false), 6);
        QCOMPARE(ProductsItem::columnsFor(1300, true), 3);
        QCOMPARE(ProductsItem::columnsFor(1500, false), 7);
        QCOMPARE(ProductsItem::columnsFor(1500, true), 4);
        QCOMPARE(Loader::ratio(1000, 5000), 0.2);
        QCOMPARE(Loader::ratio(0, 5000), 0.0);
        QCOMPARE(Loader::ratio(10, std::nullopt), 10.0);
    }

    // Both grids size their cells this way: the rows that make the vertical
    // bar appear must not push the last column onto the next row.
    void gridKeepsItsColumnsWhenTheBarAppears_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("one row, no bar") << 4;
        QTest::newRow("many rows, bar shown") << 60;
    }
    void gridKeepsItsColumnsWhenTheBarAppears()
    {
        QFETCH(int, items);
        QListView view; // set up as the grids are
        view.setViewMode(QListView::IconMode);
        view.setWrapping(true);
        view.setResizeMode(QListView::Adjust);
        view.setMovement(QListView::Static);
        view.setUniformItemSizes(true);
        view.setSpacing(0);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        QStringListModel model;
        QStringList names;
        for (int i = 0; i < items; ++i)
            names << QString::number(i);
        model.setStringList(names);
        view.setModel(&model);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Sized once, before the bar exists, as when the window opens.
        const int cell = gridCellWidth(&view, 4);
        view.setGridSize(QSize(cell, cell));
        view.doItemsLayout();
        QTRY_COMPARE(view.verticalScrollBar()->isVisible(), items > 4);
        QSet<int> lefts;
        for (int row = 0; row < std::min(items, 8); ++row)
            lefts << view.visualRect(model.index(row)).left();
        QCOMPARE(lefts.size(), 4);
    }

    // The pane over the demo back office: a tap adds to the cart, the pin
    // pins, a category filters, the search field searches.
    // A tile's price reads like every other amount: two decimals, halves away from zero.
    void tilePricesHaveTwoDecimals()
    {
        const QString sar = QStringLiteral("SAR");
        QCOMPARE(ProductTileDelegate::priceText(sar, 59), QStringLiteral("SAR 59.00"));
        QCOMPARE(ProductTileDelegate::priceText(sar, 10.5), QStringLiteral("SAR 10.50"));
        QCOMPARE(ProductTileDelegate::priceText(sar, 7.79), QStringLiteral("SAR 7.79"));
        QCOMPARE(ProductTileDelegate::priceText(sar, 1.005), QStringLiteral("SAR 1.01"));
        QCOMPARE(ProductTileDelegate::priceText(std::nullopt, 4), QStringLiteral("4.00"));
    }

    void paneSells()
    {
        HomeBlocProvider scope(bo.session, false);
        scope.resize(700, 560);
        await(scope.productsCubit()->init(false));
        auto *pane = new Products(bo.session, &scope);
        pane->setGeometry(0, 0, 700, 560);
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        ProductsItem *grid = pane->grid();
        QCOMPARE(grid->columns(), 5);
        QCOMPARE(grid->model()->rowCount(), 30 + int(scope.productsCubit()->pinnedProducts().size()));

        const QModelIndex first = grid->model()->index(0, 0);
        const auto *product = static_cast<const Product *>(first.data(ProductGridModel::ProductRole).value<const void *>());
        QVERIFY(product);
        const qint64 id = *product->id;
        QVERIFY(product->extras.isEmpty() && product->price(PriceList::baseKey()) > 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        QVERIFY(QTest::qWaitFor([&] { return scope.invoiceCubit()->selectedProducts().size() == 1; }));
        QCOMPARE(*scope.invoiceCubit()->selectedProducts()[0].id, id);

        // The tiles' prices follow the cart, but not a drop-down's new hits
        // (FilteredItems): a search key repaints no tile.
        QSignalSpy repriced(grid->model(), &QAbstractItemModel::dataChanged);
        scope.invoiceCubit()->filterItems(QList<int>{1, 2});
        QCOMPARE(repriced.size(), 0);
        scope.invoiceCubit()->getTotal();
        QVERIFY(!repriced.isEmpty());

        // The pin of a tile that is not pinned.
        const int row = int(scope.productsCubit()->pinnedProducts().size());
        const QModelIndex loose = grid->model()->index(row, 0);
        QVERIFY(!loose.data(ProductGridModel::PinnedRole).toBool());
        const QRect pin = ProductTileDelegate::pinRect(grid->visualRect(loose), grid->layoutDirection());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pin.center());
        QCOMPARE(scope.invoiceCubit()->selectedProducts().size(), 1);
        QCOMPARE(grid->model()->index(row, 0).data(ProductGridModel::PinnedRole).toBool(), true);

        // Search through the field.
        QTest::keyClicks(pane->searchField()->lineEdit(), QStringLiteral("zzzz-none"));
        QTRY_COMPARE(grid->model()->rowCount(), int(scope.productsCubit()->pinnedProducts().size()));
        pane->searchField()->lineEdit()->clear();

        // A category chip.
        CategoryBar *bar = pane->categoryBar();
        QCOMPARE(bar->count(), 1 + scope.productsCubit()->categories().size());
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(1)).center());
        QVERIFY(QTest::qWaitFor([&] { return !scope.productsCubit()->isAll(); }));
        QTRY_COMPARE(grid->model()->rowCount(), scope.productsCubit()->searchedCategoryProducts().size());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("ar-dark") << "ar" << true;
        QTest::newRow("en-light") << "en" << false;
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        useLook(bo.session, language, dark);
        ScreenUtil::setWindowSize(QSizeF(1366, 768));
        bo->data(QStringLiteral("products_meta")) = Json{{"total", 5000}};
        HomeBlocProvider scope(bo.session, false);
        scope.setLayoutDirection(QApplication::layoutDirection());
        scope.resize(760, 640);
        await(scope.productsCubit()->init(false));
        auto *pane = new Products(bo.session, &scope);
        pane->setGeometry(0, 0, 760, 640);
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        QVERIFY(pane->loader()->isVisible()); // 199 of 5000
        QTest::qWait(300);
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            QVERIFY(pane->grab().save(QString::fromLocal8Bit(dir) + "/products-pane-" + QTest::currentDataTag() + ".png"));
        }
    }
};

QTEST_MAIN(TestProductsPane)
#include "tst_products_pane.moc"
