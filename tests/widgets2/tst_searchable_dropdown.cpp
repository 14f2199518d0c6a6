#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/helper/navigator.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/cart_dropdown_link.h"
#include "widgets2_fixture.h"

namespace {

Product product(qint64 id, const QString &name)
{
    Product p;
    p.id = id;
    p.enName = name;
    p.arName = name;
    return p;
}

Customer customer(qint64 id, const QString &name)
{
    Customer c;
    c.id = id;
    c.enName = name;
    return c;
}

QList<Product> catalogue(int count)
{
    QList<Product> list;
    for (int i = 1; i <= count; ++i)
        list << product(i, QStringLiteral("Item %1").arg(i, 2, 10, QChar('0')));
    return list;
}

// The cart's product search: the filter keeps the names that contain the
// text, each call a new list.
struct ProductSearch
{
    CartPage page;
    TextEditingController controller;
    QList<std::optional<Product>> chosen;
    SearchableDropdown<Product> *dropdown;

    explicit ProductSearch(LocalStore &store, QList<Product> items,
                           SearchableDropdownOptions options = {.showSelectedItem = false})
        : page(store)
    {
        auto *layout = new QVBoxLayout(&page);
        dropdown = new SearchableDropdown<Product>(
            QStringLiteral("Search for products"), [](const Product &p) { return p.enName.value_or(QString()); },
            items, QStringLiteral("noProductsFound"), [this](const std::optional<Product> &p) { chosen << p; },
            [items](const QString &text) {
                // "#n": the first n items, to get an exact number of hits.
                if (text.startsWith('#'))
                    return items.mid(0, text.mid(1).toInt());
                QList<Product> hits;
                for (const Product &p : items)
                    if (p.enName->contains(text, Qt::CaseInsensitive))
                        hits << p;
                return hits;
            },
            &controller, options);
        linkToCart(dropdown);
        dropdown->setFixedSize(400, 30);
        layout->addWidget(dropdown);
        layout->addStretch();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(1); // the hit list fills after the first frame
    }
    SearchableDropdownMenu *open()
    {
        QTest::mouseClick(dropdown, Qt::LeftButton, {}, QPoint(30, 15));
        return dropdown->menu();
    }
    // Clicks the row of the hit list, as the pointer does.
    void clickRow(int row)
    {
        QListView *list = dropdown->menu()->hitList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
    void type(const QString &text)
    {
        QLineEdit *box = dropdown->menu()->searchBox();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

} // namespace

class TestSearchableDropdown : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() { fx.reset(); }

    void atMostThirtyHits_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("listed");
        QTest::newRow("all 45 items") << QString() << 30;
        QTest::newRow("31 hits") << QStringLiteral("#31") << 30;
        QTest::newRow("3 hits") << QStringLiteral("#3") << 3;
        QTest::newRow("by name") << QStringLiteral("Item 4") << 6; // 40 .. 45
        QTest::newRow("no hit") << QStringLiteral("zzz") << 0;
    }
    void atMostThirtyHits()
    {
        QFETCH(QString, search);
        QFETCH(int, listed);
        ProductSearch s(fx->store, catalogue(45));
        SearchableDropdownMenu *menu = s.open();
        QVERIFY(menu);
        QCOMPARE(s.dropdown->shownCount(), 30);
        if (!search.isEmpty())
            s.type(search);
        QCOMPARE(s.dropdown->shownCount(), listed);
        QCOMPARE(s.dropdown->shownTexts().size(), listed);
        QListView *list = menu->hitList();
        if (listed > 0) {
            QVERIFY(list->isVisible());
            QVERIFY(!menu->emptyRow()->isVisible());
            QCOMPARE(list->model()->rowCount(), listed);
            for (int row = 0; row < listed; ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                QCOMPARE(index.data().toString(), s.dropdown->shownTexts().at(row));
                QVERIFY(list->visualRect(index).height() >= SearchableDropdownState::minRowHeight);
            }
            // Every row inside the list: the pop-up scrolls, not the list.
            QCOMPARE(list->visualRect(list->model()->index(listed - 1, 0)).bottom(), list->height() - 1);
        } else {
            // Only the translated empty text: the owner gave no link.
            QVERIFY(!list->isVisible());
            QVERIFY(menu->emptyRow()->isVisible());
            QVERIFY(menu->emptyRow()->height() >= SearchableDropdownState::minRowHeight);
            QVERIFY(!menu->emptyLink());
        }
        // The pop-up sits under the field, as wide as it, at most 150 height units taller.
        const QRect panel(menu->panel()->mapTo(&s.page, QPoint()), menu->panel()->size());
        QCOMPARE(panel.topLeft(), s.dropdown->geometry().bottomLeft() + QPoint(0, 1));
        QCOMPARE(panel.width(), s.dropdown->width());
        QVERIFY(panel.height() <= s.dropdown->height() + int(Length::h(150).px()) + 1);
    }

    void enterAddsTheBestHitAndKeepsSearching()
    {
        ProductSearch s(fx->store, catalogue(45));
        s.open();
        QTest::keyClick(s.dropdown->menu()->searchBox(), Qt::Key_Return); // empty: nothing
        QVERIFY(s.chosen.isEmpty());
        s.type("Item 07");
        QCOMPARE(s.dropdown->shownTexts(), QStringList{"Item 07"});
        QTest::keyClick(s.dropdown->menu()->searchBox(), Qt::Key_Return);
        QCOMPARE(s.chosen.size(), 1);
        QCOMPARE(s.chosen.first()->id, 7);
        // Still open, an empty focused search box, all items again.
        QVERIFY(s.dropdown->menu());
        QVERIFY(s.controller.text().isEmpty());
        QVERIFY(s.dropdown->menu()->searchBox()->text().isEmpty());
        QVERIFY(s.dropdown->menu()->searchBox()->hasFocus());
        QCOMPARE(s.dropdown->shownCount(), 30);
    }

    void clickingARowClosesAndReports()
    {
        ProductSearch s(fx->store, catalogue(5));
        SearchableDropdownMenu *menu = s.open();
        QCOMPARE(menu->hitList()->model()->rowCount(), 5);
        s.clickRow(2);
        QCOMPARE(s.chosen.size(), 1);
        QCOMPARE(s.chosen.first()->id, 3);
        QTRY_VERIFY(!s.dropdown->menu());
    }

    void reopeningShowsAllWithTheLastSearchSelected()
    {
        ProductSearch s(fx->store, catalogue(45));
        s.open();
        s.type("Item 1");
        QCOMPARE(s.dropdown->shownCount(), 10);
        QTest::keyClick(s.dropdown->menu()->searchBox(), Qt::Key_Escape); // dismissed: no choice
        QTRY_VERIFY(!s.dropdown->menu());
        QVERIFY(s.chosen.isEmpty());
        QCOMPARE(s.controller.text(), QStringLiteral("Item 1"));
        s.open();
        QCOMPARE(s.dropdown->shownCount(), 30);
        QLineEdit *box = s.dropdown->menu()->searchBox();
        QCOMPARE(box->text(), QStringLiteral("Item 1"));
        QCOMPARE(box->selectedText(), QStringLiteral("Item 1"));
    }

    // A customer list linked to the cart, with the extras its owner gives:
    // a badge and a link under "nothing found".
    void customerMode()
    {
        CartPage page(fx->store);
        TextEditingController controller;
        QList<std::optional<Customer>> chosen;
        int addTaps = 0;
        const QList<Customer> customers{customer(1, "Walk-in"), customer(2, "Sara"), customer(3, "Omar")};
        page.cubit.selectCustomer(customers.first(), false);
        auto *layout = new QVBoxLayout(&page);
        auto *dropdown = new SearchableDropdown<Customer>(
            QStringLiteral("Walk-in"), [](const Customer &c) { return c.enName.value_or(QString()); }, customers,
            QStringLiteral("noCustomersFound"),
            [&](const std::optional<Customer> &c) {
                chosen << c;
                // As the cart does: none chooses the default (first) customer.
                page.cubit.selectCustomer(c ? *c : customers.first(), false);
            },
            [customers](const QString &text) {
                QList<Customer> hits;
                for (const Customer &c : customers)
                    if (c.enName->contains(text, Qt::CaseInsensitive))
                        hits << c;
                return hits;
            },
            &controller, {.key = QStringLiteral("CustomerSearchableDropdown")});
        linkToCart(dropdown);
        dropdown->setBadge([dropdown]() -> std::optional<QString> {
            if (!dropdown->showsClearMark())
                return std::nullopt;
            return QStringLiteral("5%");
        });
        dropdown->setEmptyLink(QStringLiteral(" addCustomer"), [&] { ++addTaps; });
        dropdown->setFixedSize(300, 30);
        layout->addWidget(dropdown);
        layout->addStretch();
        page.resize(340, 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(1);
        // The default customer: neither badge nor clear mark.
        QCOMPARE(dropdown->selectedItem()->id, 1);
        QVERIFY(!dropdown->showsBadge());
        QVERIFY(!dropdown->showsClearMark());

        QTest::mouseClick(dropdown, Qt::LeftButton, {}, QPoint(20, 15));
        QLineEdit *box = dropdown->menu()->searchBox();
        QTest::keyClicks(box, "nobody");
        QVERIFY(dropdown->menu()->emptyRow()->isVisible());
        QVERIFY(dropdown->menu()->emptyLink());
        QTest::keyClick(box, Qt::Key_Return); // no hit: nothing chosen, stays open
        QVERIFY(chosen.isEmpty());
        QVERIFY(dropdown->menu());
        QTest::mouseClick(dropdown->menu()->emptyLink(), Qt::LeftButton);
        QCOMPARE(addTaps, 1);

        box->selectAll();
        QTest::keyClicks(box, "sar");
        QTest::keyClick(box, Qt::Key_Return); // the best hit, and the pop-up closes
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first()->id, 2);
        QTRY_VERIFY(!dropdown->menu());
        QVERIFY(dropdown->showsBadge());
        QCOMPARE(dropdown->badgeText(), QStringLiteral("5%"));
        QVERIFY(dropdown->showsClearMark());
        saveScreenshot(&page, QStringLiteral("searchable-dropdown-customer"));

        QTest::mouseClick(dropdown->clearMark(), Qt::LeftButton);
        QCOMPARE(chosen.size(), 2);
        QVERIFY(!chosen.last());
        QCOMPARE(page.cubit.selectedCustomer().id, 1); // none: the first again
        QVERIFY(!dropdown->showsClearMark());
        QVERIFY(!dropdown->showsBadge());
    }

    void f2OpensTheKeylessDropDown()
    {
        QVERIFY(!SearchableDropdownState::openGlobal()); // none mounted: nothing
        ProductSearch s(fx->store, catalogue(4));
        SearchableDropdownState::installSearchShortcut(&s.page);
        QCOMPARE(SearchableDropdownState::globalKey().currentState(), s.dropdown);
        s.page.activateWindow();
        s.page.setFocus();
        QTest::keyClick(&s.page, Qt::Key_F2);
        QTRY_VERIFY(s.dropdown->menu());
        QVERIFY(s.dropdown->menu()->searchBox()->hasFocus());

        // A keyed drop-down is not the one F2 opens.
        ProductSearch keyed(fx->store, catalogue(2), {.key = QStringLiteral("TablesSearchableDropdown"), .showSelectedItem = false});
        QCOMPARE(SearchableDropdownState::globalKey().currentState(), s.dropdown);
    }

    // A keystroke's hits go into the list's rows, repainting only the rows
    // whose text changed; the cart hears of them (FilteredItems) once per
    // new list, and its other states draw the open list again unchanged.
    void hitsGoStraightIntoTheRows()
    {
        ProductSearch s(fx->store, catalogue(45));
        QStringList states;
        connect(&s.page.cubit, &Cubit::stateChanged, &s.page, [&](const QString &st) { states << st; });
        s.open();
        QAbstractItemModel *rows = s.dropdown->menu()->hitList()->model();
        s.type("Item");
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        states.clear();
        QLineEdit *box = s.dropdown->menu()->searchBox();
        QTest::keyClick(box, Qt::Key_Space); // the same 30 hits: nothing to repaint
        QCOMPARE(changed.size() + inserted.size() + removed.size(), 0);
        QCOMPARE(states, QStringList{"FilteredItems"});
        QTest::keyClick(box, Qt::Key_1); // Item 10 .. 19 into the first ten rows, twenty rows go
        QCOMPARE(changed.size(), 10);
        for (const QList<QVariant> &change : changed)
            QCOMPARE(change.at(0).toModelIndex(), change.at(1).toModelIndex());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(rows->rowCount(), 10);
        QCOMPARE(states, (QStringList{"FilteredItems", "FilteredItems"}));

        // The very same list again is not announced again; a new one is.
        states.clear();
        const QList<int> same{1, 2};
        s.page.cubit.filterItems(same);
        s.page.cubit.filterItems(same);
        QCOMPARE(states, QStringList{"FilteredItems"});
        QList<int> other = same;
        other.append(3);
        QCOMPARE(s.page.cubit.filterItems(other), other);
        QCOMPARE(states.size(), 2);

        // Another state of the cart draws the list again: the same rows.
        changed.clear();
        s.page.cubit.getTotal();
        QCOMPARE(changed.size(), 0);
        QStringList texts;
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row, 0).data().toString();
        QCOMPARE(texts, s.dropdown->shownTexts());
    }

    // A screen torn down while its product list is open (Enter took a hit
    // and the list stayed open for the next one): the pop-up goes with the
    // field and hands the keyboard to nothing of the screen, so no widget
    // of the window keeps pointing at a deleted one.
    void screenTornDownWhileTheListIsOpen()
    {
        CartPage window(fx->store);
        auto *layout = new QVBoxLayout(&window);
        // The screen: a scroll area (which takes the keyboard on a click) around the list and a button.
        auto *screen = new QScrollArea;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        TextEditingController controller;
        QList<std::optional<Product>> chosen;
        const QList<Product> items = catalogue(5);
        auto *dropdown = new SearchableDropdown<Product>(
            QStringLiteral("Products"), [](const Product &p) { return *p.enName; }, items, QStringLiteral("noProducts"),
            [&](const std::optional<Product> &p) { chosen << p; }, [items](const QString &) { return items; }, &controller,
            {.key = QStringLiteral("ProdSelectionSearchableDropdown"), .showSelectedItem = false});
        dropdown->setFixedSize(300, 30);
        column->addWidget(dropdown);
        column->addWidget(new AppButton(Qt::darkGreen, {.text = QStringLiteral("Add")}));
        column->addStretch();
        screen->setWidget(content);
        screen->setWidgetResizable(true);
        layout->addWidget(screen);
        auto *stays = new QLineEdit;
        layout->addWidget(stays);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        screen->setFocus();
        QTRY_VERIFY(screen->hasFocus());

        QTest::mouseClick(dropdown, Qt::LeftButton, {}, QPoint(30, 15));
        QVERIFY(dropdown->menu());
        QLineEdit *box = dropdown->menu()->searchBox();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("Item"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first()->id, 1);
        QVERIFY(dropdown->menu() && box->hasFocus()); // open for the next product

        const void *gone = screen;
        delete screen;
        QVERIFY(QApplication::focusWidget() != gone);
        QVERIFY(window.focusWidget() != gone);
        stays->setFocus();
        QTRY_VERIFY(stays->hasFocus());
        delete stays; // clears the window's focus: reads what it points at
        QTest::qWait(0);
    }

    // On the main window the pop-up is a route of the navigator, closed by
    // a press outside it without a choice.
    void popUpIsARouteOfTheNavigator()
    {
        QWidget window;
        window.resize(800, 500);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        TextEditingController controller;
        SearchableDropdown<Product> *dropdown = nullptr;
        int choices = 0;
        auto *navigator = new Navigator(
            [&](const RouteSettings &settings) {
                return std::make_unique<Route>(settings, [&]() -> QWidget * {
                    auto *page = new CartPage(fx->store);
                    auto *column = new QVBoxLayout(page);
                    dropdown = new SearchableDropdown<Product>(
                        QStringLiteral("Search"), [](const Product &p) { return *p.enName; }, catalogue(3),
                        QStringLiteral("noProductsFound"), [&](const std::optional<Product> &) { ++choices; },
                        [](const QString &) { return catalogue(3); }, &controller, {.showSelectedItem = false});
                    column->addWidget(dropdown);
                    column->addStretch();
                    return page;
                });
            },
            QStringLiteral("/"), &window);
        layout->addWidget(navigator);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(dropdown);
        QTest::mouseClick(dropdown, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(dropdown->menu());
        QCOMPARE(navigator->routeCount(), 2);
        QCOMPARE(dropdown->menu()->hitList()->model()->rowCount(), 3);
        QTest::mousePress(dropdown->menu(), Qt::LeftButton, {}, QPoint(790, 490));
        QTRY_VERIFY(!dropdown->menu());
        QCOMPARE(navigator->routeCount(), 1);
        QCOMPARE(choices, 0);
    }

    void screenshot()
    {
        ProductSearch s(fx->store, catalogue(45));
        s.page.resize(440, 300);
        s.open();
        s.type("Item 1");
        QTest::qWait(20);
        saveScreenshot(&s.page, QStringLiteral("searchable-dropdown-products"));
    }
};

QTEST_MAIN(TestSearchableDropdown)
#include "tst_searchable_dropdown.moc"
