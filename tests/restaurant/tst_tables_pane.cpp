// The tables view: rent clock words, the one-second clock of the grid,
// the cards' looks and actions, the pane inside the products pane, the
// menu-order dialog, and screenshots of both (English and Arabic).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include "screen_look.h"
#include "../repository/repository_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/model/init/offer.h"
#include "core/session/session.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/helpers/rent_clock.h"
#include "core/repository/settings_repository.h"
#include "core/utils/app_localizations.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_fonts.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/products/products.h"
#include "ui/screens/home/body/tables/section_bar.h"
#include "ui/screens/home/body/tables/table_card_delegate.h"
#include "ui/screens/home/body/tables/table_grid_model.h"
#include "ui/screens/home/body/tables/tables_grid.h"
#include "ui/screens/home/body/tables/tables_pane.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/menu_order/menu_order.h"
#include "ui/widgets/network_image_cache.h"
#include "ui/screens/home/menu_order/order_lines_model.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"
#include "manual_clock.h"

namespace {

// All rent tests count from this fixed moment, so a limit can be checked to the second without
// waiting for real time. It is written into the order as text without a time zone.
const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(10, 0));

// A table rented by the hour with an order started at `start`.
Table rentedTable(qint64 periods, double count)
{
    // The product with id 9 stands both as the table's own product and as the single order line.
    // That line's count multiplies the rent period: 2 hourly periods and a count of 1 give 120
    // minutes, a count of 2 gives 240.
    return Table::fromJson(Json{
        {"id", 3},
        {"table_number", 3},
        {"for_rent", 1},
        {"availability", 1},
        {"product", {{"id", 9}, {"price", 30}, {"rent_type", "hour"}, {"rent_period", periods}}},
        {"order",
         {{"id", 1},
          {"updated_at", start.toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString()},
          {"products", Json::array({Json{{"id", 9}, {"price", 30}, {"count", count}}})}}}});
}

// The status and the place the order came from decide which buttons the dialog offers, so both are
// parameters. The totals are set by hand and do not follow from the lines (2 x 10 + 1.5 x 8 + 1 x
// 5 is 37, not 40), so an expected total cannot be worked out from the products.
Order menuOrder(int status, const char *from)
{
    return Order::fromJson(Json{
        {"id", 4711},
        {"table_id", 2},
        {"invoice_id", "M-4711"},
        {"order_status", "new"},
        {"order_payment_status", "unpaid"},
        {"date", "2026-03-01 10:00"},
        {"coming_from", from},
        {"status", status},
        {"sub_total", 40},
        {"tax", 6},
        {"total", 46},
        {"customer", {{"id", 3}, {"ar_name", "سارة"}, {"en_name", "Sara"}, {"number", "0550000000"}}},
        {"store", {{"ar_name", "متجر زورفي"}, {"en_name", "Zorvi Store"}, {"commercial_num", "1010"}}},
        {"products",
         Json::array({Json{{"id", 1}, {"en_name", "Tea"}, {"ar_name", "شاي"}, {"price", 10}, {"count", 2}, {"tax_rate", 15}},
                      Json{{"id", 2}, {"en_name", "Cake"}, {"ar_name", "كعكة"}, {"price", 8}, {"count", 1.5}, {"tax_rate", 15}},
                      Json{{"id", 3}, {"en_name", "Juice"}, {"ar_name", "عصير"}, {"price", 5}, {"count", 1}, {"tax_rate", 15}}})}});
}

} // namespace

// One fixture serves the whole class and is started and stopped around each test, so its session
// object lives on between tests. A test that gives that session start-up data must take it away
// again, because init() here sets only the look and the window size.
class TestTablesPane : public QObject
{
    Q_OBJECT
    RepositoryFixture bo;

    void saveShot(QWidget *widget, const QString &name)
    {
        // Pictures are written only when the environment names a folder; an ordinary run leaves no
        // files behind.
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        // A failed check in a helper leaves only the helper: the test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(widget->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }

private Q_SLOTS:
    // Runs once, after QTEST_MAIN has made the application object and before the first test lays
    // out any text.
    void initTestCase() { AppFonts::load(); }
    // Runs before every test and again before every data row, so each row starts in English, in
    // the light look, with a window of 1100 x 600. A test that needs another size or language sets
    // it after this.
    void init()
    {
        bo.startOnline();
        ScreenUtil::setWindowSize(QSizeF(1100, 600));
        useLook(bo.session, QStringLiteral("en"), false);
    }
    // Qt Test calls this after a failed test as well, so the back office is stopped before the
    // next start.
    void cleanup() { bo.stop(); }

    // The rows sit where the wording changes unit. Below a minute plain seconds are shown, then
    // m:ss, then h:mm:ss, so 3 x 3600 + 65 s reads 3:01:05. From whole days on the text names at
    // most the units that are not zero.
    void elapsedWords_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        const qint64 day = 86400;
        QTest::newRow("seconds") << qint64(59) << "en" << "59 seconds ago";
        QTest::newRow("90 s") << qint64(90) << "en" << "1:30 minutes ago";
        QTest::newRow("hours") << qint64(3 * 3600 + 65) << "en" << "3:01:05 hours ago";
        // The two spaces before "ago" belong to the expected text, since the comparison is exact.
        QTest::newRow("3 days") << 3 * day << "en" << "3 days  ago";
        QTest::newRow("days and hours") << 2 * day + 5 * 3600 << "en" << "2 days and 5 hours ago";
        // Weeks are used below a month: 29 days are 4 x 7 + 1.
        QTest::newRow("29 days") << 29 * day << "en" << "4 weeks and 1 days ago";
        QTest::newRow("months") << 65 * day << "en" << "2 months and 5 days ago";
        // A year counts as 365 days and a month as 30, without a calendar: 400 = 365 + 30 + 5. In
        // the same way the 65 days above are 2 x 30 + 5.
        QTest::newRow("years") << 400 * day << "en" << "1 years and 1 months and 5 days ago";
        QTest::newRow("arabic") << qint64(90) << "ar" << "منذ 1:30 دقائق";
        QTest::newRow("arabic days") << 3 * day + 3600 << "ar" << "منذ 3 أيام و 1 ساعات";
    }
    void elapsedWords()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(RentClock::words(seconds, language), text);
    }

    // Two hours on a line of one: used up at exactly 7200 s, and the words
    // stay at the limit; two units double the time.
    void rentLimit()
    {
        const Table table = rentedTable(2, 1);
        QCOMPARE(RentClock::limitMinutes(table), std::optional<qint64>(120));
        QVERIFY(!RentClock::timedOut(table, start.addSecs(7199)));
        QVERIFY(RentClock::timedOut(table, start.addSecs(7200)));
        QCOMPARE(RentClock::elapsedText(table, start.addSecs(3 * 3600), "en"), QStringLiteral("2:00:00 hours ago"));
        QCOMPARE(RentClock::limitMinutes(rentedTable(2, 2)), std::optional<qint64>(240));
        // Only the rent type is dropped from the copy; period, price and order start stay. The
        // missing limit therefore comes from the rent type alone, and without a limit even 99
        // hours do not time the table out.
        Table unlimited = table;
        unlimited.product->rentType.reset();
        QVERIFY(!RentClock::limitMinutes(unlimited));
        QVERIFY(!RentClock::timedOut(unlimited, start.addSecs(99 * 3600)));
    }

    // The clock repaints only the rented card and says "used up" once, at
    // the time and in the language its session has at that moment.
    void clockTicksTheRentedCardOnly()
    {
        // A session of its own lets the test switch the language between ticks without touching
        // the session that the cubits use to reach the back office.
        Session own;
        own.language = QStringLiteral("en");
        // One period and two units make a limit of 7200 s, so the clock starts ten seconds before
        // the time is used up.
        ManualClock clock(start.addSecs(7190), own);
        ProductsCubit products(bo.session);
        TablesCubit tables(bo.session, &products);
        // The tables must be loaded before the socket update. The update then replaces table 3 in
        // the loaded list, which is why the model still counts three rows below.
        await(tables.getTables());
        // Table 3 rents by the hour, one hour a unit; the order holds two units.
        tables.updateTableFromSocket(Json{{"table", rentedTable(1, 2).toJson()}});
        TableGridModel model(own, &tables);
        QStringList notices;
        model.setTimeoutNotice([&notices](const QString &title, const QString &body) { notices << title + "|" + body; });
        QCOMPARE(model.rowCount(), 3);
        // The tick is driven by hand, and lastTickRows() tells how many cards it repainted: one of
        // three here, with no notice while time is left.
        model.tick();
        QCOMPARE(model.lastTickRows(), 1);
        QVERIFY(notices.isEmpty());
        // The language changes after the model was built and before the limit is reached, so the
        // Arabic notice shows that its words are chosen at the tick.
        own.language = QStringLiteral("ar");
        clock.set(start.addSecs(7200));
        model.tick();
        QCOMPARE(notices, QStringList{QStringLiteral("طاوله للايجار|انهاء الوقت للطاوله رقم 3")});
        own.language = QStringLiteral("en");
        // 9000 s is half an hour past the limit. The words have stopped at 2:00:00, so there is
        // nothing left to repaint, and the notice given at 7200 s is not repeated.
        clock.set(start.addSecs(9000));
        model.tick();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(model.lastTickRows(), 0);
        QCOMPARE(model.index(2).data(TableGridModel::ElapsedRole).toString(), QStringLiteral("2:00:00 hours ago"));
    }

    // The rows separate availability from order lines. A given availability decides whether the
    // card is occupied: 0 is free even with lines, 1 is occupied even without them. Only when it
    // is absent do the lines decide. A free card has no actions and an occupied one has three.
    void cardLooks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<int>("actions");
        const QString order = R"("order":{"id":1,"status":%1,"products":%2})";
        QTest::newRow("free with lines") << "{\"id\":1,\"availability\":0," + order.arg(0).arg("[{\"id\":1,\"price\":1,\"count\":1}]") + "}"
                                         << false << true << 0;
        QTest::newRow("after a sale") << "{\"id\":1,\"availability\":1," + order.arg(0).arg("[]") + "}" << true << false << 3;
        // Order status 3 adds a fourth action, which comes first in the row of actions.
        QTest::newRow("food cooking") << "{\"id\":1,\"availability\":1," + order.arg(3).arg("[{\"id\":1,\"price\":1,\"count\":1}]") + "}"
                                      << true << true << 4;
        QTest::newRow("no availability, lines") << "{\"id\":1," + order.arg(0).arg("[{\"id\":1,\"price\":1,\"count\":1}]") + "}" << true << true << 3;
        QTest::newRow("no availability, empty") << "{\"id\":1," + order.arg(0).arg("[]") + "}" << false << false << 0;
    }
    void cardLooks()
    {
        QFETCH(QString, table);
        QFETCH(bool, occupied);
        QFETCH(bool, lines);
        QFETCH(int, actions);
        const Table t = Table::fromJson(Json::parse(table.toStdString()));
        QCOMPARE(TableGridModel::occupied(t), occupied);
        QCOMPARE(TableGridModel::hasLines(t), lines);
        // With a cell 200 wide, the bounds 150 and 50 below mean the outer quarter on either side.
        const QRect cell(0, 0, 200, 200);
        const auto ltr = TableCardDelegate::actionRects(cell, t, Qt::LeftToRight);
        const auto rtl = TableCardDelegate::actionRects(cell, t, Qt::RightToLeft);
        QCOMPARE(ltr.size(), actions);
        // Free tables give an empty list, and first() or last() must not be called on one.
        if (actions) {
            // The last action sits at the end, mirrored in Arabic.
            QCOMPARE(ltr.last().first, TableCardDelegate::Action::Remove);
            QVERIFY(ltr.last().second.center().x() > 150);
            QVERIFY(rtl.last().second.center().x() < 50);
            // Tapping the centre of a rectangle has to give the action drawn there, which ties
            // actionAt() to actionRects().
            QCOMPARE(TableCardDelegate::actionAt(cell, t, Qt::LeftToRight, ltr.first().second.center()),
                     actions == 4 ? TableCardDelegate::Action::Ready : TableCardDelegate::Action::View);
        }
        // A point 15 pixels above the bottom edge selects the table in every row, whether or not
        // the card has other actions.
        QCOMPARE(TableCardDelegate::actionAt(cell, t, Qt::LeftToRight, QPoint(100, 185)), TableCardDelegate::Action::Select);
    }

    // The tables view inside the products pane: sections and the number
    // filter, an empty filter is an empty grid (not "no_tables"), a tap on
    // a free table's button selects it and brings the products back.
    void paneInTheProductsPane()
    {
        // The tables setting is stored before the scope and the pane are made, and the rest of the
        // test depends on it.
        QVERIFY(SettingsRepository(bo.session.store()).saveTables(true));
        HomeBlocProvider scope(bo.session, false);
        scope.resize(760, 640);
        await(scope.productsCubit()->init(false));
        auto *pane = new Products(bo.session, &scope);
        pane->setGeometry(0, 0, 760, 640);
        scope.show();
        // The click further down goes to real widget positions, so the window must be on screen
        // and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        TablesPane *tablesPane = pane->tablesPane();
        QVERIFY(tablesPane);
        QVERIFY(!tablesPane->bar()->isVisible());
        scope.productsCubit()->toggleTables();
        QVERIFY(tablesPane->bar()->isVisible() && tablesPane->body()->isVisible());
        TablesGrid *grid = tablesPane->grid();
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(tablesPane->sections()->count(), 3);
        scope.tablesCubit()->chooseTableCategory(2);
        QCOMPARE(grid->model()->rowCount(), 1);
        // The section is cleared before typing, so that the number filter works on all three
        // tables and an empty grid can only come from the "12".
        scope.tablesCubit()->chooseTableCategory(std::nullopt);
        QTest::keyClicks(tablesPane->searchField()->lineEdit(), "12");
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(tablesPane->page(), 0);
        // One backspace for each typed digit; with the filter empty again all three tables return.
        QTest::keyClick(tablesPane->searchField()->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(tablesPane->searchField()->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(grid->model()->rowCount(), 3);
        // Gives the event loop time to lay the cards out again before a card's rectangle is read.
        QTest::qWait(50);
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        QVERIFY(first.isValid());
        // The click lands 12 pixels above the card's lower edge, in the strip where actionAt()
        // answers Select.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(first.center().x(), first.bottom() - 12));
        // The selection is polled because it may arrive after the click returns. An empty
        // selection compares as a default Table, so the check does not read an empty optional.
        QTRY_COMPARE(scope.productsCubit()->selectedTable().value_or(Table{}).id, std::optional<qint64>(1));
        QVERIFY(!scope.productsCubit()->showTables());
    }

    // Cancel and confirm need both status 11 and an order from the menu: status 0 loses them, and
    // so does the waiter's order with status 11. Print depends on the origin alone. The lists are
    // compared whole, so the order of the buttons counts too.
    void menuOrderDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("new menu order") << 11 << "menu"
                                        << QStringList{"cancel_order", "confirm_order", "update_order", "print", "exit"};
        QTest::newRow("confirmed menu order") << 0 << "menu" << QStringList{"update_order", "print", "exit"};
        QTest::newRow("table order") << 11 << "waiter" << QStringList{"update_order", "exit"};
    }
    void menuOrderDialog()
    {
        QFETCH(int, status);
        QFETCH(QString, from);
        QFETCH(QStringList, buttons);
        HomeBlocProvider scope(bo.session, false);
        scope.resize(1100, 600);
        scope.show();
        // The future finishes when the dialog closes, not when it opens, so it is kept and awaited
        // at the end. The temporary behind constData() lives until this statement ends, long
        // enough for menuOrder() to read it.
        QFuture<void> closed = MenuOrder::showOrder(bo.session, &scope, menuOrder(status, from.toUtf8().constData()));
        MenuOrder *dialog = nullptr;
        // The search starts at the window, not at the scope, and is repeated until the dialog
        // exists. The assignment inside the condition keeps the pointer for the lines below.
        QTRY_VERIFY((dialog = scope.window()->findChild<MenuOrder *>()));
        QCOMPARE(dialog->buttonKeys(), buttons);
        // Last product first; counts whole or with two decimals.
        QCOMPARE(dialog->lines()->index(0, OrderLinesModel::NameColumn).data().toString(), QStringLiteral("Juice"));
        QCOMPARE(dialog->lines()->index(1, OrderLinesModel::CountColumn).data().toString(), QStringLiteral("1.50"));
        QCOMPARE(dialog->lines()->index(2, OrderLinesModel::CountColumn).data().toString(), QStringLiteral("2"));
        // Row 2 is the first product, Tea: 2 x 10 gives 20.00, with nothing taken out although the
        // line has a tax rate of 15.
        QCOMPARE(dialog->lines()->index(2, OrderLinesModel::TotalColumn).data().toString(), QStringLiteral("20.00"));
        // Without an order the call hands back a future that is not running.
        QVERIFY(!MenuOrder::showOrder(bo.session, &scope, std::nullopt).isRunning());
        // The dialog has to be closed before the function ends, because the scope whose window
        // holds it is a local object.
        dialog->button("exit")->tap();
        await(closed);
    }

    // The order's state and payment state are words of the back office:
    // shown in Arabic on an Arabic screen, an unknown word as it came.
    void menuOrderStatesInTheCashiersLanguage()
    {
        // The language is set before the scope and the dialog are built, so their texts are made
        // in Arabic from the start.
        useLook(bo.session, QStringLiteral("ar"), false);
        HomeBlocProvider scope(bo.session, false);
        scope.resize(1100, 600);
        scope.show();
        QFuture<void> closed = MenuOrder::showOrder(bo.session, &scope, menuOrder(11, "menu"));
        MenuOrder *dialog = nullptr;
        QTRY_VERIFY((dialog = scope.window()->findChild<MenuOrder *>()));
        // The words are gathered from every text in the dialog, so the check holds wherever the
        // layout puts them.
        QStringList shown;
        for (const AppText *text : dialog->findChildren<AppText *>())
            shown << text->displayedText();
        QVERIFY2(shown.contains(QStringLiteral("جديد")) && shown.contains(QStringLiteral("غير مدفوع")),
                 qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY2(!shown.contains(QStringLiteral("new")) && !shown.contains(QStringLiteral("unpaid")),
                 qPrintable(shown.join(QLatin1Char('|'))));
        dialog->button("exit")->tap();
        await(closed);
        useLook(bo.session, QStringLiteral("en"), false);
    }

    // The dialog shows the order as the guest placed it, its own figures,
    // not the lines priced again by the store's offers (10 % off tea here),
    // in both languages; absent figures show their labels only.
    void menuOrderShowsItsOwnFigures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }
    void menuOrderShowsItsOwnFigures()
    {
        QFETCH(QString, language);
        Init init;
        // The offer covers product "1", which is the tea in menuOrder(). If the dialog priced the
        // lines again, the tea would lose 10 % and the figures would differ from those set below.
        init.offersStore = QList<Offer>{Offer::fromJson(Json::parse(
            R"({"store_id": 7, "attribute": {"products": ["1"], "cats": []}, "discount": 10.0, "discount_type": "rate"})"))};
        bo.session.setInit(init);
        useLook(bo.session, language, false);
        Json frame = menuOrder(0, "menu").toJson();
        // The figures agree with each other (19.13 + 2.87 = 22.00) but not with the lines, so they
        // can only be shown if they are read from the order itself.
        frame["sub_total"] = 19.13;
        frame["discount"] = 0;
        frame["tax"] = 2.87;
        frame["total"] = 22.0;
        frame["full_total"] = 22.0;
        HomeBlocProvider scope(bo.session, false);
        scope.resize(1100, 600);
        scope.show();
        QFuture<void> closed = MenuOrder::showOrder(bo.session, &scope, Order::fromJson(frame));
        MenuOrder *dialog = nullptr;
        QTRY_VERIFY((dialog = scope.window()->findChild<MenuOrder *>()));
        // A segment is found by its object name, "total:" and the key. Two texts are a label and
        // its figure; a label alone, or no such segment, gives "(none)".
        const auto shown = [dialog](const QString &key) {
            const QWidget *segment = dialog->findChild<QWidget *>(QStringLiteral("total:") + key);
            const QList<AppText *> texts = segment ? segment->findChildren<AppText *>() : QList<AppText *>();
            return texts.size() == 2 ? texts[1]->displayedText() : QStringLiteral("(none)");
        };
        QCOMPARE(shown(QStringLiteral("subTotal")), QStringLiteral("19.13"));
        // A discount of zero is a figure and is shown as 0.00, unlike the cost below, which is not
        // set in the frame and shows none.
        QCOMPARE(shown(QStringLiteral("discount")), QStringLiteral("0.00"));
        QCOMPARE(shown(QStringLiteral("tax")), QStringLiteral("2.87"));
        QCOMPARE(shown(QStringLiteral("total")), QStringLiteral("22.00"));
        QCOMPARE(shown(QStringLiteral("profit")), QStringLiteral("22.00"));
        QCOMPARE(shown(QStringLiteral("cost")), QStringLiteral("(none)"));
        dialog->button("exit")->tap();
        await(closed);
        // The session outlives this test, so the offer is removed before another test prices its
        // lines.
        bo.session.setInit(std::nullopt);
        useLook(bo.session, QStringLiteral("en"), false);
    }

    // A line's picture is asked for when shown and fills in once it arrives,
    // cut to the picture column's square; a line without one shows none.
    void menuOrderLinePictures()
    {
        QList<Product> products = menuOrder(0, "menu").products;
        // Index 2 is the juice. The model lists the last product first, so it appears in row 0.
        products[2].image = bo->url() + QStringLiteral("/storage/images/juice.png");
        // The picture comes from the fixture's back office, so the shared cache is given the same
        // trust as the session's API before the first picture is asked for.
        NetworkImageCache::instance().setTrust(bo.session.api().trust());
        OrderLinesModel lines(bo.session, products, PriceList::baseKey());
        const QModelIndex juice = lines.index(0, OrderLinesModel::NameColumn);
        QVERIFY(juice.data(Qt::DecorationRole).isNull());
        // Each retry reads the cell again. The limit is 20 s instead of the usual 5 because a real
        // download has to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!juice.data(Qt::DecorationRole).value<QPixmap>().isNull(), 20000);
        const int side = OrderLinesModel::pictureSize();
        QCOMPARE(juice.data(Qt::DecorationRole).value<QPixmap>().size(), QSize(side, side));
        QVERIFY(lines.index(1, OrderLinesModel::NameColumn).data(Qt::DecorationRole).isNull());
        // The juice has its picture by now, yet its price cell gives none: only the name column
        // carries it.
        QVERIFY(lines.index(0, OrderLinesModel::PriceColumn).data(Qt::DecorationRole).isNull());
    }

    // A line's total is its net as the cart prices the line: 1.00 with 15 %
    // in, weighed 0.733, is 0.73 less its 0.10 tax, not 0.8696 x 0.733 (0.64).
    void menuOrderLineTotalIsTheCartsLine()
    {
        Product weighed = Product::fromJson(Json::parse(R"({"id":1,"price":1,"tax_type":true,"tax_rate":15,"count":0.733})"));
        OrderLinesModel lines(bo.session, {weighed}, PriceList::baseKey());
        // The unit price is shown net: 1.00 / 1.15 = 0.8696, rounded to 0.87.
        QCOMPARE(lines.index(0, OrderLinesModel::PriceColumn).data().toString(), QStringLiteral("0.87"));
        // The tax in 0.73 is 0.73 x 15 / 115 = 0.095, rounded to 0.10, which leaves 0.63.
        QCOMPARE(lines.index(0, OrderLinesModel::TotalColumn).data().toString(), QStringLiteral("0.63"));
    }

    // "update_order" closes the dialog and the cart takes the order.
    void updateOrderFillsTheCart()
    {

        HomeBlocProvider scope(bo.session, false);
        scope.resize(1100, 600);
        scope.show();
        QFuture<void> closed = MenuOrder::showOrder(bo.session, &scope, menuOrder(0, "menu"));
        MenuOrder *dialog = nullptr;
        QTRY_VERIFY((dialog = scope.window()->findChild<MenuOrder *>()));
        dialog->button("update_order")->tap();
        await(closed);
        QCOMPARE(scope.invoiceCubit()->selectedProducts().size(), 3);
        // The cart keeps the order's own sequence, tea first, not the reversed one of the dialog.
        QCOMPARE(scope.invoiceCubit()->counters(), (QList<double>{2, 1.5, 1}));
        // The first dialog must be gone before the next one opens, or the search below could find
        // the old one.
        QTRY_VERIFY(!scope.window()->findChild<MenuOrder *>());
        // A cart that holds a sale is not replaced.
        closed = MenuOrder::showOrder(bo.session, &scope, menuOrder(0, "menu"));
        QTRY_VERIFY((dialog = scope.window()->findChild<MenuOrder *>()));
        dialog->button("update_order")->tap();
        await(closed);
        // Adding the same three lines a second time would give 6.
        QCOMPARE(scope.invoiceCubit()->selectedProducts().size(), 3);
    }

    // The products/tables switch: "tables" or "products" by the view shown,
    // and once a table is chosen "table" with its number ("NA" without one),
    // in the language of the moment.
    void switchNamesTheSelectedTable()
    {
        QVERIFY(SettingsRepository(bo.session.store()).saveTables(true));
        HomeBlocProvider scope(bo.session, false);
        scope.resize(1100, 640);
        await(scope.productsCubit()->init(false));
        auto *pane = new Products(bo.session, &scope);
        scope.show();
        AppButton *button = pane->tablesButton();
        // The button names the view it leads to: "Tables" while the products are shown, "Products"
        // while the tables are.
        QTRY_COMPARE(button->caption()->displayedText(), QStringLiteral("Tables"));
        scope.productsCubit()->toggleTables();
        QTRY_COMPARE(button->caption()->displayedText(), QStringLiteral("Products"));
        scope.productsCubit()->setSelectedTable(rentedTable(1, 1));
        QTRY_COMPARE(button->caption()->displayedText(), QStringLiteral("Table 3"));
        useLook(bo.session, QStringLiteral("ar"), false);
        // The caption was made in English, so the tree is rebuilt to take up the new language.
        rebuildTree(&scope);
        QTRY_COMPARE(button->caption()->displayedText(), QStringLiteral("طاولة 3"));
        Table unnumbered = rentedTable(1, 1);
        unnumbered.tableNumber.reset();
        scope.productsCubit()->setSelectedTable(unnumbered);
        QTRY_COMPARE(button->caption()->displayedText(), QStringLiteral("طاولة NA"));
        scope.productsCubit()->setSelectedTable(std::nullopt);
        // The caption returns to "products", not "tables": selecting a table through the cubit has
        // left the tables view open.
        QTRY_COMPARE(button->caption()->displayedText(), LocaleEx::tr(QStringLiteral("products")));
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
        QVERIFY(SettingsRepository(bo.session.store()).saveTables(true));
        // The first table is changed in the back office's data before the cubit loads it. Status 3
        // with availability 1 gives an occupied card with all four actions, next to the rented
        // table that is sent through the socket path below.
        bo->data(QStringLiteral("tables"))[0]["order"] =
            Json{{"id", 9}, {"status", 3}, {"total", 57.5}, {"products", Json::array({Json{{"id", 1}, {"price", 50}, {"count", 1}}})}};
        bo->data(QStringLiteral("tables"))[0]["availability"] = 1;
        HomeBlocProvider scope(bo.session, false);
        scope.setLayoutDirection(QApplication::layoutDirection());
        scope.resize(1100, 640);
        await(scope.productsCubit()->init(false));
        scope.tablesCubit()->updateTableFromSocket(
            Json{{"table", rentedTable(1, 2).toJson()}});
        auto *pane = new Products(bo.session, &scope);
        pane->setGeometry(0, 0, 660, 640);
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        scope.productsCubit()->toggleTables();
        QTest::qWait(200);
        // The row's tag is part of the name, so the two looks do not overwrite each other's
        // picture.
        saveShot(pane, "tables-pane-" + QString(QTest::currentDataTag()));

        QFuture<void> closed = MenuOrder::showOrder(bo.session, &scope, menuOrder(11, "menu"));
        MenuOrder *dialog = nullptr;
        QTRY_VERIFY((dialog = scope.window()->findChild<MenuOrder *>()));
        const DialogFrame *frame = DialogFrame::of(dialog);
        QVERIFY(frame);
        // The card moves after it is shown; a picture taken before it reaches its final place
        // would catch it on the way.
        QTRY_COMPARE(frame->card()->geometry(), frame->cardGeometry()); // slid in
        saveShot(scope.window(), "menu-order-dialog-" + QString(QTest::currentDataTag()));
        dialog->button("exit")->tap();
        await(closed);
    }
};

// The class is declared in a source file, so the moc output has to be included after it for its
// signals and slots to be built.
QTEST_MAIN(TestTablesPane)
#include "tst_tables_pane.moc"
