#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QTest>

#include "awaiting.h"
#include "pos_session.h"
#include "../printing/escpos_test_decoder.h"
#include "../printing/loopback_printer.h"
#include "../printing/printed_dots.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/helpers/invoice/mini_invoice_generator.h"
#include "core/model/category.h"
#include "core/repository/printers_repo.h"
#include "core/repository/storage_keys.h"
#include "printing/esc_printer_service.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/home/products/tables_cubit.h"
#include "core/helpers/web_socket_helper/web_socket_helper.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/settings_repository.h"
#include "core/utils/desktop_notifications.h"
#include "realtime_server.h"
#include "ui/helper/file_opener.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/body/products/products.h"
#include "ui/screens/home/body/tables/table_card_delegate.h"
#include "ui/screens/home/body/tables/table_grid_model.h"
#include "ui/screens/home/body/tables/tables_grid.h"
#include "ui/screens/home/body/tables/tables_pane.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/menu_order/menu_order.h"
#include "ui/widgets/searchable_dropdown.h"
#include "core/session/session.h"

// A notification service of our own on a private bus: it records what the
// program shows.
// Takes the files the program hands to the desktop's viewer.
class PdfViewer : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

class RecordingNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList summaries;

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &, const QStringList &,
                const QVariantMap &, int)
    {
        summaries << summary;
        return uint(summaries.size());
    }
    void CloseNotification(uint) {}
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup")}; }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = "test";
        version = "1";
        specVersion = "1.2";
        return "recording";
    }
};

// A restaurant evening in the real window on a real X server, against the
// local back office over TLS and its realtime server: a menu order pushed
// over the websocket shows on the tables pane, in the order dialog and as a
// desktop notification; the cashier confirms it, moves it to another table
// and takes its payment; the sale lands once with its table and order.
namespace {
// Money in halalas.
qint64 paying_h(const Json &amount) { return std::llround(amount.get<double>() * 100); }
} // namespace

class TestRestaurantE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;
    QProcess bus;
    RecordingNotifications notifications;

    TablesGrid *grid() const { return s->pane()->tablesPane()->grid(); }
    // A table's card as the tables pane shows it: its number, its colour
    // (taken: red, free: green) and the total in its middle.
    struct Card
    {
        enum Look { Unseen, Taken, Free } look = Unseen;
        QString total;
    };
    Card card(qint64 number) const
    {
        if (!grid()->isVisible())
            return {};
        // The window as the screen shows it: a dialog over the card hides it.
        QWidget *window = s->fx->app->window();
        const QImage shot = window->grab().toImage();
        for (int r = 0; r < grid()->model()->rowCount(); ++r) {
            const QModelIndex index = grid()->model()->index(r, 0);
            if (index.data(Qt::DisplayRole).toString() != QString::number(number))
                continue;
            const QRect cell = grid()->visualRect(index);
            if (!grid()->viewport()->rect().contains(cell))
                return {};
            // The card's own colour, beside its middle panel.
            const QPoint at = grid()->viewport()->mapTo(window, QPoint(cell.left() + 8, cell.center().y()));
            const QRgb shown = shot.pixel(at * shot.devicePixelRatio()) & 0xFFFFFF;
            Card c;
            c.look = shown == 0x3B2D3A ? Card::Taken : shown == 0x223D3F ? Card::Free : Card::Unseen;
            c.total = index.data(TableGridModel::TotalRole).toString();
            return c;
        }
        return {};
    }
    bool busy(qint64 number) const { return card(number).look == Card::Taken; }
    bool free(qint64 number) const { return card(number).look == Card::Free; }
    int cardsShown() const { return grid()->isVisible() ? grid()->model()->rowCount() : 0; }
    // The tables pane, opened by its button when the products show.
    void showTables()
    {
        if (!grid()->isVisible())
            ACT(click("tables"));
        QVERIFY(waitUntil([&] { return grid()->isVisible(); }, "grid()->isVisible()"));
    }
    // Back to the products by the same button, now captioned "products".
    void showProducts()
    {
        if (grid()->isVisible()) {
            AppButton *button = s->pane()->tablesButton();
            QCOMPARE(tablesCaption(), s->tr(QStringLiteral("products")));
            ACT(s->clickAt(button, button->rect().center()));
        }
        QVERIFY(waitUntil([&] { return !grid()->isVisible(); }, "!grid()->isVisible()"));
    }
    // An unpaid menu order for table 1 of two of the back office's product
    // 1200, for the cash customer, as the back office pushes it.
    static Json menuOrderOfTwo(BackOffice &bo, int id, int status, const char *date)
    {
        Json product;
        for (const Json &p : bo.data("products"))
            if (p.value("id", 0) == 1200)
                product = p;
        product["count"] = 2;
        const std::string number = "M-" + std::to_string(id);
        return Json{{"id", id},          {"status", status},       {"coming_from", "menu"},
                    {"table_id", 1},     {"invoice_id", number},   {"date", date},
                    {"order_status", "new"}, {"order_payment_status", "unpaid"},
                    {"customer", {{"id", 1}, {"ar_name", "عميل نقدي"}, {"en_name", "Cash customer"}}},
                    {"products", Json::array({product})}};
    }
    // The table the back office stores under this id.
    Json storedTable(qint64 id) const
    {
        for (const Json &t : s->fx->server().data("tables"))
            if (t.value("id", qint64(-1)) == id)
                return t;
        return Json();
    }
    bool storedTaken(qint64 id) const
    {
        const Json t = storedTable(id);
        return t.value("availability", 0) == 1 || (t.contains("order") && t["order"].is_object());
    }
    // Taps the card of a table where the action sits.
    void tapCard(qint64 id, TableCardDelegate::Action action)
    {
        int row = -1;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->model()->index(r, 0).data(Qt::DisplayRole).toString() == QString::number(id))
                row = r;
        QVERIFY(row >= 0);
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QPoint at(cell.center().x(), cell.bottom() - 12);
        for (const auto &[a, r] : TableCardDelegate::actionRects(cell, *grid()->gridModel()->tableAt(row), grid()->layoutDirection()))
            if (a == action)
                at = r.center();
        ACT(s->clickAt(grid()->viewport(), at));
    }

    // A fresh back office with its realtime server.
    void newEvening()
    {
        s.reset();
        s = std::make_unique<PosSession>(0);
        addFourthTable();
    }
    // The program starts (again) and the cashier signs in and has the
    // tables switch on; the tables and the realtime channel are there.
    void startAndSignIn(const QString &language)
    {
        s->start("/LoginScreen", language, QSize(1366, 768));
        s->signIn(false);
        s->setSwitch(QStringLiteral("tables"), true);
        showTables();
        QVERIFY(waitUntil([&] { return cardsShown() == 4; }, "cardsShown() == 4"));
        showProducts();
        QVERIFY(waitUntil([&] { return s->fx->server().realtime()->subscriptions().contains("pos-channel-10"); },
                          "s->fx->server().realtime()->subscriptions().contains(\"pos-channel-10\")"));
    }
    void addFourthTable()
    {
        // A fourth, free table in the hall.
        s->fx->server().data("tables").push_back(Json{{"id", 4}, {"site_id", 10}, {"table_number", 4}, {"availability", 0},
                                                      {"section_id", 1}, {"for_rent", 0},
                                                      {"section", {{"id", 1}, {"ar_name", "الصالة"}, {"en_name", "Hall"}}}});
    }
    Act click(const QString &key) { return s->click(s->tr(key), QAccessible::Button); }
    template <typename T>
    T *visible() const
    {
        return s->openDialog<T>();
    }
    // What the open order dialog shows for one of its totals.
    QString dialogTotal(const QString &key) const
    {
        MenuOrder *dialog = visible<MenuOrder>();
        QWidget *segment = dialog ? dialog->findChild<QWidget *>("total:" + key) : nullptr;
        const QList<AppText *> texts = segment ? segment->findChildren<AppText *>() : QList<AppText *>();
        return texts.size() == 2 ? texts[1]->displayedText() : QString();
    }
    // The products/tables switch's caption ("Table 4" while a table's order is in the cart).
    QString tablesCaption() const
    {
        AppButton *button = s->pane() ? s->pane()->tablesButton() : nullptr;
        return button && button->isVisible() ? button->caption()->displayedText() : QString();
    }
    // Every cell the cart's list shows, row after row.
    QStringList cartCells() const
    {
        QStringList cells;
        for (const QStringList &row : s->shownLines())
            cells << row;
        return cells;
    }
    // What the card of a table shows as its order's total.
    QString cardTotal(qint64 id) const
    {
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->gridModel()->tableAt(r)->id == id)
                return grid()->model()->index(r, 0).data(TableGridModel::TotalRole).toString();
        return QString();
    }
    // The sale the back office stored for an order.
    Json saleOf(qint64 orderId) const
    {
        for (const Json &inv : s->fx->server().data("invoices"))
            if (inv.value("order_id", Json()) == Json(orderId))
                return inv;
        return Json();
    }
    int salesOfOrder(qint64 id) const
    {
        int n = 0;
        for (const Json &inv : s->fx->server().data("invoices"))
            if (inv.value("order_id", Json()) == Json(id))
                ++n;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus.waitForStarted());
        waitUntil([this] { return bus.canReadLine() || bus.state() == QProcess::NotRunning; },
                  QStringLiteral("the address of the private D-Bus daemon"));
        QVERIFY2(bus.canReadLine(), "the D-Bus daemon ended without an address");
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QDBusConnection server = QDBusConnection::connectToBus(address, "server");
        QVERIFY(server.registerService(DesktopNotifications::serviceName));
        QVERIFY(server.registerObject(DesktopNotifications::objectPath, &notifications, QDBusConnection::ExportAllSlots));
        QVERIFY(await(DesktopNotifications::instance().initialize("Zorvi POS", "Zorvi POS", "Zorvi",
                                                                  QDBusConnection::connectToBus(address, "client"))));
    }
    void cleanupTestCase()
    {
        s.reset();
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("server");
        bus.terminate();
        bus.waitForFinished(5000);
    }

    // Both languages: the right-to-left tables pane and order dialog take
    // the same clicks.
    void menuOrderFromPushToSale_data()
    {
        bothLanguages();
    }
    void menuOrderFromPushToSale()
    {
        QFETCH(QString, language);
        const bool arabic = language == QLatin1String("ar");
        newEvening();
        BackOffice &bo = s->fx->server();
        startAndSignIn(language);
        // The tables switch works from the settings screen: off, the sales
        // screen has no tables button; on again, it has.
        s->setSwitch(QStringLiteral("tables"), false);
        QVERIFY(waitUntil([&] { return !s->find(s->tr(QStringLiteral("tables")), QAccessible::Button); },
                          "!s->find(s->tr(QStringLiteral(\"tables\")), QAccessible::Button)"));
        s->setSwitch(QStringLiteral("tables"), true);
        QVERIFY(waitUntil([&] { return s->find(s->tr(QStringLiteral("tables")), QAccessible::Button); },
                          "s->find(s->tr(QStringLiteral(\"tables\")), QAccessible::Button)"));

        // The back office announces a new menu order for table 1.
        const Json order = menuOrderOfTwo(bo, 950, 11, "2026-03-01 19:30:00");
        Json table1 = bo.data("tables")[0];
        table1["order"] = order;
        table1["availability"] = 1;
        bo.data("tables")[0] = table1;
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "newMenuOrder-7",
                                          Json{{"ar_title", "طلب جديد"}, {"en_title", "New menu order"}, {"order", order}}),
                 1);
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "reloadPosTable-7", Json{{"table", table1}}), 1);

        // It shows: the order dialog, the notification, the table's card.
        MenuOrder *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = visible<MenuOrder>()); }, "(dialog = visible<MenuOrder>())"));
        QCOMPARE(dialog->order().id, std::optional<qint64>(950));
        QVERIFY(waitUntil([&] { return notifications.summaries.contains(arabic ? "طلب جديد" : "New menu order"); },
                          "notifications.summaries.contains(arabic ? \"طلب جديد\" : \"New menu order\")"));
        s->saveShot(QStringLiteral("restaurant-menu-order-%1-1366x768").arg(language));

        // Confirmed on the back office; the dialog closes.
        ACT(click("confirm_order"));
        QVERIFY(waitUntil([&] { return bo.data("confirmed_orders").is_array() && bo.data("confirmed_orders").size() == 1; },
                          "bo.data(\"confirmed_orders\").is_array() && bo.data(\"confirmed_orders\").size() == 1"));
        QCOMPARE(bo.data("confirmed_orders")[0].get<qint64>(), 950);
        QVERIFY(waitUntil([&] { return !visible<MenuOrder>(); }, "!visible<MenuOrder>()"));

        // The tables pane shows it; the order moves to table 4.
        ACT(click("tables"));
        QVERIFY(waitUntil([&] { return grid()->isVisible(); }, "grid()->isVisible()"));
        QVERIFY(waitUntil([&] { return busy(1); }, "busy(1)"));
        QVERIFY(free(4));
        s->saveShot(QStringLiteral("restaurant-tables-%1-1366x768").arg(language));
        tapCard(1, TableCardDelegate::Action::Transfer);
        SearchableDropdownState *choose = nullptr;
        QVERIFY(waitUntil([&] { return (choose = [this]() -> SearchableDropdownState * { for (auto *d : s->fx->app->window()->findChildren<SearchableDropdownState *>("TablesSearchableDropdown")) if (d->isVisible()) return d; return nullptr; }()); },
                          "(choose = [this]() -> SearchableDropdownState * { for (auto *d : s->fx->app->window()->findChildren<SearchableDropdownState *>(\"TablesSearchableDropdown\")) if (d->isVisible()) return d; return nullptr; }())"));
        ACT(s->clickAt(choose, choose->rect().center()));
        ACT(s->type(QStringLiteral("4")));
        ACT(s->clickItem(s->tr(QStringLiteral("table")) + QStringLiteral("4")));
        QVERIFY(waitUntil([&] { return busy(4); }, "busy(4)"));
        QVERIFY(!busy(1));
        QVERIFY(waitUntil([&] { return bo.requestsTo("/api/change-order-table").size() == 1; },
                          "bo.requestsTo(\"/api/change-order-table\").size() == 1"));
        QCOMPARE(QString::fromStdString(bo.requestsTo("/api/change-order-table")[0].json.dump()),
                 QStringLiteral(R"({"table_id":4,"old_table_id":1,"order_id":950})"));

        // The order printed from its dialog (the card's eye) on A4 paper: the
        // quotation page, under the order's number, goes once to the desktop's viewer.
        QString paper;
        s->choosePaper(QStringLiteral("A4"), &paper);
        PdfViewer viewer;
        FileOpener::setOpener([&viewer](const QString &path, std::function<void(bool)> done) {
            viewer.open(QUrl::fromLocalFile(path));
            done(true);
        });
        tapCard(4, TableCardDelegate::Action::View);
        QVERIFY(waitUntil([&] { return (dialog = visible<MenuOrder>()); }, "(dialog = visible<MenuOrder>())"));
        ACT(click("print"));
        QVERIFY(waitUntil([&] { return viewer.opened.size() == 1; }, "viewer.opened.size() == 1"));
        QVERIFY(waitUntil([&] { return !visible<MenuOrder>(); }, "!visible<MenuOrder>()"));
        FileOpener::setOpener({});
        s->choosePaper(paper);
        QCOMPARE(QFileInfo(viewer.opened[0]).fileName(), QStringLiteral("M-950.pdf"));
        QVERIFY(QDir(QFileInfo(viewer.opened[0]).path()).removeRecursively());

        // The cashier opens table 4: the order fills the cart.
        tapCard(4, TableCardDelegate::Action::Select);
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        QCOMPARE(s->newestLine(invoice_panel::CartModel::CountColumn).toDouble(), 2.0);
        QCOMPARE(tablesCaption(), s->tr(QStringLiteral("table")) + QStringLiteral("4"));

        // Paid through the normal checkout.
        const auto postsBefore = bo.requestsTo("/app/invoice").size();
        ACT(s->press(Qt::Key_F8));
        ACT(click("pay"));
        QVERIFY(waitUntil([&] { return bo.requestsTo("/app/invoice").size() == postsBefore + 1; },
                          "bo.requestsTo(\"/app/invoice\").size() == postsBefore + 1"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        int landed = 0;
        for (const Json &inv : bo.data("invoices"))
            if (inv.value("table_id", Json()) == Json(4) && inv.value("order_id", Json()) == Json(950))
                ++landed;
        QCOMPARE(landed, 1);
        // The order is closed: its table is free, here and on the back office.
        QVERIFY(waitUntil([&] { return (QStringList{s->tr(QStringLiteral("tables")), s->tr(QStringLiteral("products"))}.contains(tablesCaption())); },
                          "(QStringList{s->tr(QStringLiteral(\"tables\")), s->tr(QStringLiteral(\"products\"))}.contains(tablesCaption()))"));
        // The receipt asks for a printer; the till has none: cancelled.
        QVERIFY(waitUntil([&] { return s->sees(s->tr(QStringLiteral("thereAreNoPrinters"))); },
                          "s->sees(s->tr(QStringLiteral(\"thereAreNoPrinters\")))"));
        ACT(click("cancel"));
        QVERIFY(waitUntil([&] { return !s->sees(s->tr(QStringLiteral("thereAreNoPrinters"))); },
                          "!s->sees(s->tr(QStringLiteral(\"thereAreNoPrinters\")))"));
        showTables();
        QVERIFY(waitUntil([&] { return free(4); }, "free(4)"));
        QCOMPARE(card(4).total, QStringLiteral("0.00"));
        QVERIFY(waitUntil([&] { return !storedTaken(4); }, "!storedTaken(4)"));
    }

    // A guest orders at table 1 from the online menu; the back office puts
    // the order on the table and announces only the order. The tables pane
    // shows it at once; the cashier opens it in the cart from its dialog
    // and takes the money. One sale, with the table and the order, at the
    // dialog's total; the table is free. A back office that still lists the
    // paid order (or pushes it again) gets it neither onto a table nor
    // into the cart, also after a restart. Both languages.
    void servedMenuOrderIsSoldOnce_data() { bothLanguages(); }
    void servedMenuOrderIsSoldOnce()
    {
        QFETCH(QString, language);
        newEvening();
        BackOffice &bo = s->fx->server();
        startAndSignIn(language);
        showTables();
        QVERIFY(waitUntil([&] { return free(1); }, "free(1)"));

        Json product;
        for (const Json &p : bo.data("products"))
            if (p.value("id", 0) == 1200)
                product = p;
        product["count"] = 3;
        // The back office's own figures ignore the customer's discount; the
        // dialog shows the order as placed, the till charges the discount.
        const Json order{{"id", 970},          {"status", 0},           {"coming_from", "menu"},
                         {"table_id", 1},      {"invoice_id", "M-970"}, {"date", "2026-03-01 20:10:00"},
                         {"order_status", "new"}, {"order_payment_status", "unpaid"},
                         {"sub_total", 19.5},  {"tax", 2.93},           {"total", 22.43},
                         {"customer", {{"id", 3}, {"ar_name", "سارة القحطاني"}, {"en_name", "Sara Alqahtani"}}},
                         {"products", Json::array({product})}};
        bo.data("tables")[0]["order"] = order;
        bo.data("tables")[0]["availability"] = 1;
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "newMenuOrder-7",
                                          Json{{"ar_title", "طلب جديد"}, {"en_title", "New menu order"}, {"order", order}}),
                 1);
        QVERIFY(waitUntil([&] { return visible<MenuOrder>(); }, "visible<MenuOrder>()"));
        // Three Fresh Tomatoes at 6.50 (15 % in the price) less Sara's 5 %:
        // 19.50 x 0.95 = 18.525, sold at 18.53, of which tax 2.42.
        const reckoner::Figures expected = reckoner::Cart().customerRate(5).add(QStringLiteral("20001"), 3).figures();
        QCOMPARE(expected.total, 1853);
        QVERIFY(waitUntil([&] { return dialogTotal("total") == QStringLiteral("22.43"); },
                          "dialogTotal(\"total\") == QStringLiteral(\"22.43\")"));
        QCOMPARE(dialogTotal("subTotal"), QStringLiteral("19.50"));
        QCOMPARE(dialogTotal("tax"), QStringLiteral("2.93"));
        // Behind it the pane follows the push: the card charges the same.
        ACT(click("exit"));
        QVERIFY(waitUntil([&] { return !visible<MenuOrder>(); }, "!visible<MenuOrder>()"));
        QVERIFY(waitUntil([&] { return busy(1); }, "busy(1)"));
        QCOMPARE(card(1).total, QStringLiteral("18.53"));
        tapCard(1, TableCardDelegate::Action::View);
        QVERIFY(waitUntil([&] { return visible<MenuOrder>(); }, "visible<MenuOrder>()"));

        ACT(click("update_order")); // "Open in cart"
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        QCOMPARE(s->newestLine(invoice_panel::CartModel::CountColumn).toDouble(), 3.0);
        QCOMPARE(s->shownCustomer(), s->customerName(QStringLiteral("Sara Alqahtani")));
        QVERIFY(waitUntil([&] { return s->shownSummary() == PosSession::summaryOf(expected); },
                          "s->shownSummary() == PosSession::summaryOf(expected)"));

        // Quick pay in cash, without printing.
        ACT(s->press(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return visible<QuickPayBody>(); }, "visible<QuickPayBody>()"));
        ACT(click("finish_wo_printing"));
        QVERIFY(waitUntil([&] { return salesOfOrder(970) == 1; }, "salesOfOrder(970) == 1"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        Json sale;
        for (const Json &inv : bo.data("invoices"))
            if (inv.value("order_id", Json()) == Json(970))
                sale = inv;
        QCOMPARE(sale.value("table_id", qint64(0)), qint64(1));
        QCOMPARE(std::llround(sale["total"].get<double>() * 100), expected.total);
        QCOMPARE(bo.requestsTo("/app/invoice").last().json.value("order_type", std::string()), std::string("localOrder"));
        showTables();
        QVERIFY(waitUntil([&] { return free(1); }, "free(1)"));
        QVERIFY(waitUntil([&] { return !storedTaken(1); }, "!storedTaken(1)"));

        // A back office that keeps the paid order on its table, and pushes it again.
        bo.data("tables")[0]["order"] = order;
        bo.data("tables")[0]["availability"] = 1;
        s->fx->endProgram();
        startAndSignIn(language);
        showTables();
        QVERIFY(waitUntil([&] { return free(1); }, "free(1)"));
        QCOMPARE(card(1).total, QStringLiteral("0.00"));
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "reloadPosTable-7", Json{{"table", bo.data("tables")[0]}}), 1);
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "newMenuOrder-7",
                                          Json{{"ar_title", "طلب جديد"}, {"en_title", "New menu order"}, {"order", order}}),
                 1);
        // A new order pushed after it is shown: by then the paid one would have been.
        Json next = order;
        next["id"] = 971;
        next["table_id"] = 4;
        next["invoice_id"] = "M-971";
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "newMenuOrder-7",
                                          Json{{"ar_title", "طلب جديد"}, {"en_title", "New menu order"}, {"order", next}}),
                 1);
        QVERIFY(waitUntil([&] { return visible<MenuOrder>(); }, "visible<MenuOrder>()"));
        QCOMPARE(visible<MenuOrder>()->order().id, std::optional<qint64>(971));
        ACT(click("exit"));
        QVERIFY(waitUntil([&] { return !visible<MenuOrder>(); }, "!visible<MenuOrder>()"));
        QVERIFY(waitUntil([&] { return busy(4); }, "busy(4)"));
        QVERIFY(free(1));
        QVERIFY(s->cartShownEmpty());
        QCOMPARE(salesOfOrder(970), 1);
    }

    // Table 1's menu order is taken into the cart from its card ("update"),
    // a line is added and the cart is parked: it stays on the table. Taken
    // back from the table and paid, it is one sale of that order at that
    // table, the order is closed on the back office, and no parked copy of
    // it is left to be sold again. Both languages.
    void parkedTableOrderKeepsItsOrder_data() { bothLanguages(); }
    void parkedTableOrderKeepsItsOrder()
    {
        QFETCH(QString, language);
        newEvening();
        BackOffice &bo = s->fx->server();
        bo.data("tables")[0]["order"] = menuOrderOfTwo(bo, 9101, 0, "2026-03-01 19:45:00");
        bo.data("tables")[0]["availability"] = 1;
        startAndSignIn(language);
        showTables();
        QVERIFY(waitUntil([&] { return busy(1); }, "busy(1)"));
        tapCard(1, TableCardDelegate::Action::Select);
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        ACT(s->scan(QStringLiteral("6280000010030")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 2; }, "s->shownLineCount() == 2"));
        ACT(click("suspendInvoice"));
        ACT(click("yes"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));

        showTables();
        QVERIFY(waitUntil([&] { return busy(1); }, "busy(1)"));
        tapCard(1, TableCardDelegate::Action::Select);
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 2; }, "s->shownLineCount() == 2"));
        ACT(s->press(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return visible<QuickPayBody>(); }, "visible<QuickPayBody>()"));
        ACT(click("finish_wo_printing"));
        QVERIFY(waitUntil([&] { return salesOfOrder(9101) == 1; }, "salesOfOrder(9101) == 1"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        QCOMPARE(saleOf(9101).value("table_id", qint64(0)), qint64(1));
        QCOMPARE(saleOf(9101)["products"].size(), size_t(2));
        QVERIFY(bo.data("paid_orders").is_array() && bo.data("paid_orders").size() == 1);
        QCOMPARE(bo.data("paid_orders")[0].get<qint64>(), 9101);
        QVERIFY(!storedTaken(1));
        showTables();
        QVERIFY(waitUntil([&] { return free(1); }, "free(1)"));

        // Nothing of the order waits among the parked carts.
        ACT(click("pendingInvoice"));
        QVERIFY(waitUntil([&] { return s->sees(s->tr(QStringLiteral("thereAreNoPendingInvoices"))); },
                          "s->sees(s->tr(QStringLiteral(\"thereAreNoPendingInvoices\")))"));
    }

    // A table's order is paid while the back office is slow to answer: the
    // cashier closes the pay dialog and signs out before the answer comes.
    // The sale is the order's payment whatever became of the window: once
    // the answer comes (the sale stored), or the connection is cut with no
    // answer (the sale stays queued), the next sign-in finds the table
    // free and its card opens an empty cart, so the order cannot be charged
    // again; the back office ends with one sale of it and the table free.
    void tableSaleAnsweredAfterTheCashierLeft_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("cut unanswered") << false;
    }
    void tableSaleAnsweredAfterTheCashierLeft()
    {
        QFETCH(bool, answered);
        newEvening();
        BackOffice &bo = s->fx->server();
        startAndSignIn(QStringLiteral("en"));
        const Json order = menuOrderOfTwo(bo, 990, 0, "2026-03-01 22:00:00");
        Json table1 = storedTable(1);
        table1["order"] = order;
        table1["availability"] = 1;
        bo.data("tables")[0] = table1;
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "reloadPosTable-7", Json{{"table", table1}}), 1);
        showTables();
        QVERIFY(waitUntil([&] { return busy(1); }, "busy(1)"));
        // Two Fresh Tomatoes at 6.50.
        QCOMPARE(card(1).total, QStringLiteral("13.00"));
        tapCard(1, TableCardDelegate::Action::Select);
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));

        // Paid in cash; the back office holds the post.
        bo.failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, BackOffice::Fault{.kind = BackOffice::Fault::Kind::Hold});
        ACT(s->press(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return visible<QuickPayBody>(); }, "visible<QuickPayBody>()"));
        ACT(click("finish_wo_printing"));
        QVERIFY(waitUntil([&] { return bo.heldCount() == 1; }, "bo.heldCount() == 1"));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !visible<QuickPayBody>(); }, "!visible<QuickPayBody>()"));
        // Signed out with the sale still queued: the sign-in screen says it is kept.
        s->openProfileMenu(s->shownLanguage);
        ACT(s->click(s->tr("logout")));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("signOutConfirm").arg(QString::number(0), QString::number(1))); },
                          "s->sees(s->tr(\"signOutConfirm\").arg(QString::number(0), QString::number(1)))"));
        ACT(s->click(s->tr("yes"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("offline_invoices_kept").arg(1)); },
                          "s->sees(s->tr(\"offline_invoices_kept\").arg(1))"));
        ACT(s->click(s->tr("ok"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->fx->routes() == QStringList{"/LoginScreen"}; },
                          "s->fx->routes() == QStringList{\"/LoginScreen\"}"));
        QCOMPARE(bo.releaseHeld(answered), 1);
        if (answered)
            QVERIFY(waitUntil([&] { return salesOfOrder(990) == 1; }, "salesOfOrder(990) == 1"));
        QTest::qWait(500); // the answer, or the cut, reaches the till

        // The next sign-in. The back office pushes the table as it had it,
        // and a new order at table 4 after it: once that shows, table 1 is
        // still free and its card opens an empty cart.
        s->signIn(false);
        showTables();
        QVERIFY(waitUntil([&] { return bo.realtime()->subscriptions().contains("pos-channel-10"); },
                          "bo.realtime()->subscriptions().contains(\"pos-channel-10\")"));
        QVERIFY(bo.realtime()->broadcast("pos-channel-10", "reloadPosTable-7", Json{{"table", table1}}) >= 1);
        Json table4 = storedTable(4);
        Json next = order;
        next["id"] = 991;
        next["table_id"] = 4;
        next["invoice_id"] = "M-991";
        table4["order"] = next;
        table4["availability"] = 1;
        QVERIFY(bo.realtime()->broadcast("pos-channel-10", "reloadPosTable-7", Json{{"table", table4}}) >= 1);
        QVERIFY(waitUntil([&] { return busy(4); }, "busy(4)"));
        QVERIFY(free(1));
        QCOMPARE(card(1).total, QStringLiteral("0.00"));
        tapCard(1, TableCardDelegate::Action::Select);
        QVERIFY(waitUntil([&] { return tablesCaption() == s->tr(QStringLiteral("table")) + QStringLiteral("1"); },
                          "tablesCaption() == s->tr(QStringLiteral(\"table\")) + QStringLiteral(\"1\")"));
        QVERIFY(s->cartShownEmpty());
        if (!answered) {
            // The queued sale goes up with the upload button.
            QCOMPARE(salesOfOrder(990), 0);
            QCOMPARE(s->queueCount(), QStringLiteral("1"));
            AppBarIcon *sync = s->home()->appBar()->syncButton();
            ACT(s->clickAt(sync, sync->rect().center()));
            QVERIFY(waitUntil([&] { return salesOfOrder(990) == 1; }, "salesOfOrder(990) == 1"));
        }
        QCOMPARE(paying_h(saleOf(990)["total"]), 1300);
        QVERIFY(waitUntil([&] { return !storedTaken(1); }, "!storedTaken(1)"));
        QCOMPARE(salesOfOrder(990), 1);
    }

    // A guest orders a Cappuccino (the seed's product 1179: 15.00, tax
    // included; it offers a size, add-ons and a note) and chooses nothing;
    // the back office writes the line with the groups the product offers
    // and its own total, which ignores Noura's 10 % discount. The table's
    // card shows what the till will charge, 15.00 less 10 %: 13.50. The line comes
    // into the cart without any option; the sale stored carries its groups
    // with nothing chosen, and the kitchen printer of the coffee category
    // gets a ticket of the Cappuccino with its groups and no option. A second
    // guest chooses Large (+3.50) and Oat milk (+2.50), opened in the cart
    // from the order dialog: 21.00 less 10 % is 18.90 in the dialog and on
    // the back office, the line carries exactly those two options, and so
    // does its ticket. Both languages.
    void menuOrderLineCarriesOnlyItsOptions_data() { bothLanguages(); }
    void menuOrderLineCarriesOnlyItsOptions()
    {
        QFETCH(QString, language);
        newEvening();
        BackOffice &bo = s->fx->server();
        // The guests are Noura (10 % off, no tax number: the till prints her
        // receipt). A receipt printer, and a kitchen printer for the coffee category,
        // as the printers screens store them; one copy of each printout.
        constexpr qint64 coffee = 10;
        LoopbackPrinter till;
        LoopbackPrinter kitchen(QStringLiteral("127.0.0.2"));
        Json &config = bo.data("init_data")["invoice_config"];
        config["print_times"] = 1;
        config["print_cats"] = false;
        QVERIFY(s->fx->store.saveData(StorageKeys::printersCatId, QStringLiteral(R"({"127.0.0.2": %1})").arg(coffee)));
        startAndSignIn(language);
        s->choosePaper(QStringLiteral("80 mm"));
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), till.port());
        PrintersCubit *printing = BlocProvider::of<PrintersCubit>(s->fx->navigator());
        printing->setNetworkPort(kitchen.port()); // the stand-in cannot hold the printers' port

        const QList<std::pair<QString, QString>> offered{{"Small", "صغير"},         {"Medium", "وسط"},
                                                         {"Large", "كبير"},         {"Extra shot", "شوت إضافي"},
                                                         {"Oat milk", "حليب شوفان"}, {"No sugar", "بدون سكر"}};
        Json cappuccino;
        for (const Json &p : bo.data("products"))
            if (p.value("id", 0) == 1179)
                cappuccino = p;
        QCOMPARE(cappuccino["extra"].size(), size_t(3));
        QCOMPARE(cappuccino["categories"][0].value("id", 0), coffee);
        cappuccino["count"] = 1;
        const Json large{{"ar_text", "كبير"}, {"en_text", "Large"}, {"price_type", "+"}, {"price", "3.5"}, {"option_name", "Size"}};
        const Json oatMilk{{"ar_text", "حليب شوفان"}, {"en_text", "Oat milk"}, {"price_type", "+"}, {"price", "2.5"},
                           {"option_name", "إضافات"}};
        const auto orderOf = [&](qint64 id, qint64 table, const Json &chosen, double total) {
            Json line = cappuccino;
            line["product_options"] = chosen;
            return Json{{"id", id},           {"status", 0},        {"coming_from", "menu"},
                        {"table_id", table},  {"invoice_id", "M-" + std::to_string(id)},
                        {"date", "2026-03-01 21:00:00"}, {"order_status", "new"}, {"order_payment_status", "unpaid"},
                        {"sub_total", total / 1.15}, {"tax", total - total / 1.15}, {"total", total},
                        {"customer", {{"id", 5}, {"ar_name", "نورة الشهري"}, {"en_name", "Noura Alshehri"}}},
                        {"products", Json::array({line})}};
        };
        // The stored sale of the order: its total and the options on its one line (English names).
        const auto checkSale = [&](qint64 orderId, qint64 total, const QStringList &options) {
            QVERIFY(waitUntil([&] { return salesOfOrder(orderId) == 1; }, "salesOfOrder(orderId) == 1"));
            const Json sale = saleOf(orderId);
            QCOMPARE(paying_h(sale["total"]), total);
            QCOMPARE(sale["products"].size(), size_t(1));
            const Json &line = sale["products"][0];
            QCOMPARE(line.value("product_id", 0), 1179);
            QVERIFY2(line["product_options"].is_array(), line.dump().c_str());
            QStringList stored;
            for (const Json &o : line["product_options"])
                stored << QString::fromStdString(o.value("en_text", std::string()));
            QCOMPARE(stored, options);
        };
        bool printerChosen = false;
        const auto payInCash = [&] {
            ACT(s->press(Qt::Key_F7));
            QVERIFY(waitUntil([&] { return visible<QuickPayBody>(); }, "visible<QuickPayBody>()"));
            ACT(click("finishPay"));
            QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
            if (!printerChosen) { // the first printout asks for the receipt printer
                ACT(s->choosePrinter(till.port()));
                printerChosen = true;
            }
        };
        // The cart's line shows exactly these of the offered options (English names), in either language.
        const auto cartShows = [&](const QStringList &chosen) {
            QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
            const QString cells = cartCells().join(QLatin1Char('|'));
            QVERIFY(!cells.isEmpty());
            for (const auto &[en, ar] : offered)
                QVERIFY2((cells.contains(en) || cells.contains(ar)) == chosen.contains(en), qPrintable(en + QStringLiteral(": ") + cells));
        };
        // The kitchen ticket of the sale stored for the order: the Cappuccino
        // once, its three groups, and under them exactly the options given.
        const auto ticketShows = [&](qint64 orderId, const QList<std::pair<int, Json>> &chosen) {
            QVERIFY(waitUntil([&] { return !kitchen.received.isEmpty() && !printing->isPrinting() && printing->waitingJobs() == 0; },
                              "!kitchen.received.isEmpty() && !printing->isPrinting() && printing->waitingJobs() == 0"));
            // The ticket's head (number, date, order number and type) as the back office received it.
            Json stored;
            for (const auto &post : bo.requestsTo(InvoiceRepository::invoicePath))
                if (post.json.value("order_id", Json()) == Json(orderId))
                    stored = post.json;
            Invoice sale = printed::saleHeadOf(stored);
            sale.customerId = 5;
            Json line = cappuccino;
            for (Json &group : line["extra"])
                group["sup_options"] = Json::array();
            for (const auto &[group, option] : chosen) {
                Json o = option;
                o.erase("option_name");
                line["extra"][size_t(group)]["sup_options"].push_back(o);
            }
            const QImage ticket = ESCPrinterService::decodeReceipt(
                MiniInvoiceGenerator::generateMiniInvoice(Category::fromJson(cappuccino["categories"][0]), sale, PrinterPaper::mm80,
                                                          {Product::fromJson(line)}, printed::receiptSwitches(bo),
                                                          printed::ticketData(bo)),
                576);
            const DecodedPrint printed = decodeEscPos(kitchen.received);
            QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
            QCOMPARE(printed.rasters.size(), 1);
            const QString differ = printedDotsDiffer(printed.image, ticket);
            QVERIFY2(differ.isEmpty(), qPrintable(differ));
            kitchen.received.clear();
        };

        // From the table: the order is on table 1 when the tables are read.
        Json table1 = bo.data("tables")[0];
        table1["order"] = orderOf(981, 1, Json::array(), 15);
        table1["availability"] = 1;
        bo.data("tables")[0] = table1;
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "reloadPosTable-7", Json{{"table", table1}}), 1);
        ACT(click("tables"));
        QVERIFY(waitUntil([&] { return grid()->isVisible(); }, "grid()->isVisible()"));
        QVERIFY(waitUntil([&] { return busy(1); }, "busy(1)"));
        QCOMPARE(cardTotal(1), QStringLiteral("13.50"));
        tapCard(1, TableCardDelegate::Action::Select);
        cartShows({});
        if (QTest::currentTestFailed())
            return;
        payInCash();
        if (QTest::currentTestFailed())
            return;
        checkSale(981, 1350, {});
        if (QTest::currentTestFailed())
            return;
        ticketShows(981, {});
        if (QTest::currentTestFailed())
            return;

        // From the order dialog's "Open in cart", with a size and an add-on chosen.
        QCOMPARE(bo.realtime()->broadcast("pos-channel-10", "newMenuOrder-7",
                                          Json{{"ar_title", "طلب جديد"}, {"en_title", "New menu order"},
                                               {"order", orderOf(982, 4, Json::array({large, oatMilk}), 21)}}),
                 1);
        QVERIFY(waitUntil([&] { return visible<MenuOrder>(); }, "visible<MenuOrder>()"));
        QCOMPARE(dialogTotal("total"), QStringLiteral("21.00")); // the order's own total
        ACT(click("update_order"));
        cartShows({"Large", "Oat milk"});
        if (QTest::currentTestFailed())
            return;
        payInCash();
        if (QTest::currentTestFailed())
            return;
        checkSale(982, 1890, {"Large", "Oat milk"});
        if (QTest::currentTestFailed())
            return;
        ticketShows(982, {{0, large}, {1, oatMilk}});
    }
};

QTEST_MAIN(TestRestaurantE2E)
#include "tst_restaurant_e2e_xvfb.moc"
