// The layout of every screen, dialog and pop-up of the cashier's window, in
// English and Arabic, dark and light, at 1100x600, 1280x720 and 1920x1080,
// on a real X server against the local back office. One process signs in
// once and opens the screens in turn, by the cashier's own controls where a
// page has one (the app bar's switches and buttons, the drawer, the profile
// menu, the keys), else by the call behind it; each is checked by LayoutFaults: a
// field lower than its text, a text or caption cut, a control outside the
// window, cut by its container or covered, too small to aim at, a caption
// much smaller than the texts beside it, a field that cannot be told from its
// card, a table that overflows. Two notices at once must not overlap. What
// widgets paint themselves is checked apart: the printers' rows, the cart's
// header (also with the cart still empty right after sign-in) and the app
// bar's logo. Any fault fails the check.
//
// With ZORVI_SCREENSHOT_DIR set, what was checked is saved there: every
// screen at each size, the language and theme changing with the size (text
// and colour differ, the layout is the same), "layout-<screen>-<size>-<language>-<theme>.png".
#include "awaiting.h"
#include "core/session/session.h"
#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "../e2e/pos_session.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/sizes_cubit.h"
#include "core/utils/app_localizations.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/model/tables/order.h"
#include "../printing/loopback_printer.h"
#include "layout_faults.h"
#include "ui/helper/app_snack_bar.h"
#include "ui/helper/app_toast.h"
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/screens/home/app_bar/profile_popup.h"
#include "ui/screens/home/app_bar/user_icon.h"
#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/customer_sizes.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/size_chart.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_and_parts.h"
#include "ui/screens/home/body/invoice/pop_ups/options_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/price_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/product_info_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/unit_pop_up.h"
#include "ui/screens/home/drawer/drawer_item.h"
#include "ui/screens/home/drawer/my_drawer.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/printers/printer_row_delegate.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"
#include "ui/screens/home/menu_order/menu_order.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/body/invoice/cart_table_header.h"
#include "ui/screens/home/body/invoice/mini_invoice.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/body/products/products.h"
#include "ui/screens/home/body/tables/tables_grid.h"
#include "ui/screens/home/body/tables/tables_pane.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/widgets/shortcut_host.h"
#include "ui/screens/home/widgets/sign_out.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/custom_popup/anchored_popup_menu.h"
#include "ui/widgets/custom_popup/anchored_popup_menu_controller.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "ui/widgets/no_access_dialog.h"

namespace {

const QList<QSize> sizes{QSize(1100, 600), QSize(1280, 720), QSize(1920, 1080)};

// The looks checked: each size in both languages, the theme alternating, so
// every language meets every theme and every size both themes. (The theme
// changes colours only; the language changes texts and the direction.)
struct Look
{
    QSize size;
    QString language;
    bool dark;
};
const QList<Look> looks{{sizes[0], QStringLiteral("en"), true},  {sizes[0], QStringLiteral("ar"), false},
                        {sizes[1], QStringLiteral("en"), false}, {sizes[1], QStringLiteral("ar"), true},
                        {sizes[2], QStringLiteral("en"), true},  {sizes[2], QStringLiteral("ar"), false}};

QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

Order menuOrder()
{
    return Order::fromJson(Json{
        {"id", 4711},
        {"table_id", 2},
        {"invoice_id", "M-4711"},
        {"order_status", "new"},
        {"order_payment_status", "unpaid"},
        {"date", "2026-03-01 10:00"},
        {"coming_from", "menu"},
        {"status", 0},
        {"sub_total", 40},
        {"tax", 6},
        {"total", 46},
        {"customer", {{"id", 3}, {"ar_name", "سارة"}, {"en_name", "Sara"}, {"number", "0550000000"}}},
        {"store", {{"ar_name", "متجر زورفي"}, {"en_name", "Zorvi Store"}, {"commercial_num", "1010"}}},
        {"products",
         Json::array({Json{{"id", 1}, {"en_name", "Tea"}, {"ar_name", "شاي"}, {"price", 10}, {"count", 2}, {"tax_rate", 15}},
                      Json{{"id", 2}, {"en_name", "Cake"}, {"ar_name", "كعكة"}, {"price", 8}, {"count", 1.5}, {"tax_rate", 15}}})}});
}

// A product with one group of each kind of option.
Product productWithOptions(Product p)
{
    const auto choice = [](const QString &en, const QString &ar, double price) {
        SupOptions o;
        o.enText = en;
        o.arText = ar;
        o.price = price;
        o.priceType = QStringLiteral("+");
        return o;
    };
    const auto group = [](const QString &id, const QString &en, const QString &ar, Options kind, QList<SupOptions> choices) {
        Extras e;
        e.id = id;
        e.enText = en;
        e.arText = ar;
        e.options = kind;
        e.supOptions = std::move(choices);
        return e;
    };
    p.extras = {group(QStringLiteral("1"), QStringLiteral("Size"), QStringLiteral("الحجم"), Options::radio,
                      {choice(QStringLiteral("Small"), QStringLiteral("صغير"), 0), choice(QStringLiteral("Large"), QStringLiteral("كبير"), 3)}),
                group(QStringLiteral("2"), QStringLiteral("Extras"), QStringLiteral("إضافات"), Options::checkBox,
                      {choice(QStringLiteral("Sugar"), QStringLiteral("سكر"), 0), choice(QStringLiteral("Milk"), QStringLiteral("حليب"), 1.5)})};
    return p;
}

} // namespace

class TestLayoutCheck : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;
    std::unique_ptr<LoopbackPrinter> printer; // the printer the cashier adds
    SignInFixture *fx = nullptr;

    QWidget *window() const { return fx->app->window(); }
    QWidget *context() const { return s->home()->homeBody(); }
    DrawerCubit *drawer() const { return s->home()->holders()->drawerCubit(); }

    // One screen to open: its name in the screenshots, how to open it and
    // the part of the window a person looks at while it is open.
    struct Page
    {
        Page(QString name, std::function<void()> open, std::function<QStringList()> drawn = {})
            : name(std::move(name)), open(std::move(open)), drawn(std::move(drawn))
        {
        }
        QString name;
        std::function<void()> open;
        // Checks of what widgets draw themselves (rows of a list).
        std::function<QStringList()> drawn;
    };

    Printers *shownPrinters() const
    {
        for (Printers *list : window()->findChildren<Printers *>())
            if (list->isVisible() && list->view()->isVisible() && list->view()->model()->rowCount() > 0)
                return list;
        return nullptr;
    }

    // The body chart's measurement boxes lie over none of the others.
    QStringList chartFaults() const
    {
        QStringList faults;
        for (const SizeChart *chart : window()->findChildren<SizeChart *>()) {
            if (!chart->isVisible())
                continue;
            for (int i = 0; i < 14; ++i)
                for (int j = 0; j < i; ++j)
                    if (!chart->boxText(i).isEmpty() && !chart->boxText(j).isEmpty()
                        && chart->boxRect(i).intersects(chart->boxRect(j)))
                        faults << QStringLiteral("sizes-and-parts: chart labels overlap: \"%1\" and \"%2\"")
                                      .arg(chart->boxText(i).section(QLatin1Char('\n'), 0, 0),
                                           chart->boxText(j).section(QLatin1Char('\n'), 0, 0));
        }
        return faults;
    }

    // Each row of the printers list has room for its words: the test print,
    // delete and kind never run into each other or the name.
    QStringList printerRowFaults() const
    {
        QStringList faults;
        Printers *list = shownPrinters();
        if (!list)
            return {QStringLiteral("printers: no list of printers")};
        auto *rows = qobject_cast<PrinterRowDelegate *>(list->view()->itemDelegate());
        for (int r = 0; rows && r < list->view()->model()->rowCount(); ++r) {
            QStyleOptionViewItem option;
            option.initFrom(list->view());
            option.rect = list->view()->visualRect(list->view()->model()->index(r, 0));
            option.font = list->view()->font();
            option.fontMetrics = QFontMetrics(option.font);
            if (const int hidden = list->view()->horizontalScrollBar()->maximum(); hidden > 0)
                faults << QStringLiteral("printers: %1 px of a row lie beyond its list of %2 px")
                              .arg(hidden)
                              .arg(list->view()->viewport()->width());
            using Area = PrinterRowDelegate::Area;
            const QList<std::pair<Area, QString>> parts{{Area::test, rows->testLabel}, {Area::remove, rows->deleteLabel},
                                                        {Area::kind, QStringLiteral("Wi-Fi")}};
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const QRect box = rows->areaRect(option, parts[i].first);
                if (option.fontMetrics.horizontalAdvance(parts[i].second) > box.width())
                    faults << QStringLiteral("printers: \"%1\" has %2 px for %3").arg(parts[i].second).arg(box.width())
                                  .arg(option.fontMetrics.horizontalAdvance(parts[i].second));
                for (qsizetype j = i + 1; j < parts.size(); ++j)
                    if (box.intersects(rows->areaRect(option, parts[j].first)))
                        faults << QStringLiteral("printers: \"%1\" runs into \"%2\"").arg(parts[i].second, parts[j].second);
                if (!option.rect.contains(box))
                    faults << QStringLiteral("printers: \"%1\" outside its row").arg(parts[i].second);
            }
        }
        return faults;
    }

    // The app bar's logo is drawn large enough to read the name in it.
    QStringList logoFaults() const
    {
        const auto *logo = window()->findChild<AppImage *>(QStringLiteral("appBarLogo"));
        if (!logo)
            return {QStringLiteral("app bar: no logo")};
        if (const QRectF drawn = logo->pictureRect(); drawn.height() < 24)
            return {QStringLiteral("app bar: logo drawn %1x%2 px").arg(drawn.width()).arg(drawn.height())};
        return {};
    }

    // The cart's header paints its labels and its clear button itself: each
    // label whole over its column, the button large enough to aim at.
    QStringList cartHeaderFaults() const
    {
        using invoice_panel::CartTableHeader;
        const auto *header = window()->findChild<CartTableHeader *>(QStringLiteral("cartTableHeader"));
        if (!header || !header->isVisible())
            return {QStringLiteral("cart: no header")};
        QStringList faults;
        for (int c = 0; c < invoice_panel::CartModel::RemoveColumn; ++c) {
            if (header->columnRect(c).isEmpty())
                continue; // a column of the full-pay mode only
            const QString label = AppLocalizations::of(header)->translate(CartTableHeader::labelKey(c));
            if (header->shownLabel(c) != label)
                faults << QStringLiteral("cart header: \"%1\" drawn as \"%2\"").arg(label, header->shownLabel(c));
        }
        if (const QRect clear = header->clearRect(); std::min(clear.width(), clear.height()) < LayoutFaults::minimumControlSide)
            faults << QStringLiteral("cart header: clear button %1x%2").arg(clear.width()).arg(clear.height());
        return faults;
    }

    // A dialog scrolls its words only when the window has no more room for
    // it: a card shorter than its space with a scrolled text is cut.
    QStringList dialogScrollFaults(QWidget *scope) const
    {
        auto *frame = qobject_cast<DialogFrame *>(scope);
        if (!frame || !frame->card())
            return {};
        const QMargins m = frame->options().margins ? frame->options().margins(frame->size()) : QMargins();
        const int room = frame->rect().marginsRemoved(m).height();
        QStringList faults;
        for (QScrollArea *area : frame->card()->findChildren<QScrollArea *>())
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0 && frame->card()->height() < room)
                faults << QStringLiteral("%1 scrolls %2 px of its content out of view though the window has %3 px more")
                              .arg(LayoutFaults::describe(area))
                              .arg(area->verticalScrollBar()->maximum())
                              .arg(room - frame->card()->height());
        return faults;
    }

    // The language and theme the window shows: its reading direction, its background.
    QString language() const { return window()->layoutDirection() == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en"); }
    bool dark() const { return window()->palette().color(QPalette::Window).name() == PosSession::darkBackground; }

    void setLook(QSize size, const QString &wanted, bool wantDark)
    {
        // A window shrunk from a larger size may keep that size's minimum
        // for a moment; a person pulls the edge again (a pace, not a limit).
        if (window()->size() != size) {
            const Awaiting awaiting(QStringLiteral("the window at %1x%2").arg(size.width()).arg(size.height()));
            do
                fx->app->resize(size);
            while (!QTest::qWaitFor([&] { return window()->size() == size; }, 500));
        }
        QCOMPARE(window()->size(), size);
        // The cashier's own switches: the app bar's flag and theme buttons,
        // and the language under the sign-in form.
        const bool signedIn = s->home() && s->home()->isVisible();
        if (language() != wanted) {
            if (signedIn)
                ACT(s->click(s->tr(QStringLiteral("switchLanguage"))));
            else
                ACT(s->click(language() == QLatin1String("ar") ? QStringLiteral("العربية") : QStringLiteral("English")));
            QVERIFY(waitUntil([&] { return language() == wanted; }, "language() == wanted"));
        }
        if (dark() != wantDark) {
            // The sign-in screen has no theme switch: there the theme is
            // the one the last cashier chose, set here as that choice.
            if (signedIn)
                ACT(s->click(s->tr(QStringLiteral("switchTheme"))));
            else
                BlocProvider::of<ThemeCubit>(fx->navigator())->toggleTheme();
            QVERIFY(waitUntil([&] { return dark() == wantDark; }, "dark() == wantDark"));
        }
        // The old look fades out over the new one first.
        QVERIFY(waitUntil([&] { return !fading(); }, "!fading()"));
        QCoreApplication::processEvents();
    }
    bool fading() const
    {
        for (QLabel *cover : fx->app->pos()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (cover->graphicsEffect())
                return true;
        return false;
    }

    // What a person looks at: the dialog in front, else an open menu or the
    // drawer, else the whole window.
    QWidget *front() const
    {
        DialogFrame *top = nullptr;
        for (DialogFrame *f : window()->findChildren<DialogFrame *>())
            if (f->isVisible() && !f->isClosing())
                top = f; // the last in stacking order lies on top
        if (top)
            return top;
        if (OpenShiftDialog *shift = s->openDialog<OpenShiftDialog>())
            return shift;
        for (AnchoredPopupMenu *menu : window()->findChildren<AnchoredPopupMenu *>())
            if (menu->isMenuShown() && menu->content())
                return menu->content();
        if (s->home() && s->home()->drawer() && s->home()->drawer()->isOpen())
            return s->home()->drawer();
        return window();
    }
    bool settled() const
    {
        for (DialogFrame *f : window()->findChildren<DialogFrame *>())
            if (f->isVisible() && f->card() && f->card()->geometry() != f->cardGeometry())
                return false;
        return true;
    }

    void closeEverything()
    {
        if (ProfilePopup *profile = s->home()->appBar()->profileMenu())
            profile->controller()->hideMenu();
        for (DialogFrame *f : window()->findChildren<DialogFrame *>())
            f->close();
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        for (OpenShiftDialog *shift : window()->findChildren<OpenShiftDialog *>())
            if (Route *route = fx->navigator()->routeOf(shift))
                fx->navigator()->removeRoute(route);
        QVERIFY(waitUntil([&] { return !s->openDialog<OpenShiftDialog>(); }, "!s->openDialog<OpenShiftDialog>()"));
        if (ShortcutHost *keys = s->home()->homeBody()->shortcutHost(); keys && keys->helpShown())
            keys->toggleHelp();
        if (s->home()->drawer() && s->home()->drawer()->isOpen())
            s->home()->drawer()->close();
        // Back to the products by the tables button, to the sales screen by the drawer.
        if (TablesGrid *grid = s->pane()->tablesPane()->grid(); grid->isVisible()) {
            AppButton *button = s->pane()->tablesButton();
            ACT(s->clickAt(button, button->rect().center()));
            QVERIFY(waitUntil([&] { return !grid->isVisible(); }, "!grid->isVisible()"));
        }
        if (s->home()->currentBody() != s->home()->homeBody())
            s->drawerEntry(QStringLiteral("homePage"));
        QVERIFY(waitUntil([&] { return s->home()->currentBody() == s->home()->homeBody(); },
                          "s->home()->currentBody() == s->home()->homeBody()"));
        // A notice of the last page (a sale saved) stays longer on a busy
        // machine and lies over the next page's fields; each page is looked
        // at by itself, notices together at the end.
        for (FloatingBar *bar : window()->findChildren<FloatingBar *>())
            delete bar;
        QCoreApplication::processEvents();
    }

    bool wantShot(QSize size) const
    {
        // Every screen at each size: 1100 in English, 1280 in both, 1920 in Arabic.
        const bool ar = language() == QLatin1String("ar");
        return size == sizes[1] || (size == sizes[0] && !ar) || (size == sizes[2] && ar);
    }
    void saveShot(const QString &name, QSize size)
    {
        const QString dir = qEnvironmentVariable("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty() || !wantShot(size))
            return;
        QDir().mkpath(dir);
        const QString file = QStringLiteral("%1/layout-%2-%3-%4-%5.png")
                                 .arg(dir, name, sizeName(size), language(), dark() ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(window()->grab().save(file));
    }

    // Faults found while opening a page (a pop-up that does not open).
    QStringList openFaults;

    // Clicks the caption of that locale key, and waits for the dialog it opens.
    template <typename Dialog = DialogFrame>
    void openDialogBy(const QString &key, QAccessible::Role role = QAccessible::NoRole)
    {
        ACT(s->click(s->tr(key), role));
        QVERIFY(waitUntil([&] { return s->openDialog<Dialog>(); }, "s->openDialog<Dialog>()"));
    }
    // The same from the profile menu, opened by the cashier's name.
    void openFromProfileMenu(const QString &key)
    {
        s->openProfileMenu(language());
        openDialogBy(key);
    }

    QList<Page> pages()
    {
        const ProductCatalogue &all = s->catalogue()->catalogue();
        const auto plain = [&all](int nth) {
            for (qsizetype i = 0; i < all.size(); ++i)
                if (const Product &p = all.at(i); p.price(PriceList::baseKey()) > 0 && p.availableCount > 5 && p.typeId.value_or(1) == 1 && nth-- == 0)
                    return p;
            return all.at(0);
        };
        return {
            {QStringLiteral("selling"), [] {}, [this] { return logoFaults() + cartHeaderFaults(); }},
            {QStringLiteral("tables"),
             [this] {
                 ACT(s->click(s->tr(QStringLiteral("tables")), QAccessible::Button));
                 QVERIFY(waitUntil([&] { return s->pane()->tablesPane()->grid()->isVisible(); },
                                   "s->pane()->tablesPane()->grid()->isVisible()"));
             }},
            {QStringLiteral("drawer"),
             [this] {
                 ACT(s->click(s->tr(QStringLiteral("openMenu"))));
                 QVERIFY(waitUntil([&] { return s->home()->drawer()->isOpen(); }, "s->home()->drawer()->isOpen()"));
             }},
            {QStringLiteral("app-settings"), [this] { s->drawerEntry(QStringLiteral("appSettings")); }},
            // No control leads here (the screen is kept for the back office's
            // switches); it is opened as the program would.
            {QStringLiteral("invoice-settings"), [this] { drawer()->changeScreen(DrawerCubit::invoiceSettingsScreen, 5); }},
            {QStringLiteral("add-customer"), [this] { s->drawerEntry(QStringLiteral("addCustomer")); }},
            {QStringLiteral("printers"),
             [this] {
                 s->drawerEntry(QStringLiteral("printers"));
                 QVERIFY(waitUntil([&] { return shownPrinters(); }, "shownPrinters()"));
             },
             [this] { return printerRowFaults(); }},
            {QStringLiteral("change-password"),
             [this] {
                 s->openProfileMenu(language());
                 ACT(s->click(s->tr(QStringLiteral("change_password"))));
                 QVERIFY(waitUntil([&] { return s->home()->currentBody() != s->home()->homeBody(); },
                                   "s->home()->currentBody() != s->home()->homeBody()"));
             }},
            {QStringLiteral("add-product"), [this] { s->drawerEntry(QStringLiteral("addProduct")); }},
            {QStringLiteral("add-expenses"), [this] { s->drawerEntry(QStringLiteral("add_expenses")); }},
            {QStringLiteral("profile-menu"),
             [this] {
                 // Clicked on the user chip, as often as the looks come round.
                 UserIcon *chip = s->home()->appBar()->userIcon();
                 ACT(s->clickAt(chip, chip->rect().center()));
                 waitUntil([this] { return s->home()->appBar()->profileMenu()->menu()->isMenuShown(); },
                           QStringLiteral("profile-menu: #profileMenu to open after a click on the user chip"));
             }},
            {QStringLiteral("invoice-list"),
             [this] {
                 s->drawerEntry(QStringLiteral("offlineInvoices"));
                 InvoiceScreen *list = nullptr;
                 QVERIFY(waitUntil([&] { return (list = s->openDialog<InvoiceScreen>()); },
                                   "(list = s->openDialog<InvoiceScreen>())"));
                 QVERIFY(waitUntil([&] { return list->model()->rowCount() >= 1; }, "list->model()->rowCount() >= 1"));
             }},
            {QStringLiteral("customer-credit"),
             [this] {
                 s->drawerEntry(QStringLiteral("customerCredit"));
                 InvoiceScreen *list = nullptr;
                 QVERIFY(waitUntil([&] { return (list = s->openDialog<InvoiceScreen>()); },
                                   "(list = s->openDialog<InvoiceScreen>())"));
                 QVERIFY(waitUntil([&] { return list->model()->rowCount() >= 1; }, "list->model()->rowCount() >= 1"));
             }},
            {QStringLiteral("credit-payment"),
             [this] {
                 CreditInvoice row;
                 row.id = 1;
                 row.invoiceNo = QStringLiteral("INV-C-0001");
                 row.total = JsonNumber(115);
                 row.wantedAmount = JsonNumber(115);
                 row.paymentStatus = 0;
                 payCredit(fx->session, context(), row);
             }},
            {QStringLiteral("todays-sales"), [this] { openDialogBy<TodaysSales>(QStringLiteral("todaySales"), QAccessible::Button); }},
            {QStringLiteral("close-shift"),
             [this] {
                 openDialogBy<TodaysSales>(QStringLiteral("todaySales"), QAccessible::Button);
                 ACT(s->click(s->tr(QStringLiteral("close_today_sales")), QAccessible::Button));
                 QVERIFY(waitUntil([&] { return s->input(s->tr(QStringLiteral("totalCash"))); },
                                   "s->input(s->tr(QStringLiteral(\"totalCash\")))"));
             }},
            // What F9, the first sale and the day's report open: the list of
            // printers to print on, each row whole.
            {QStringLiteral("printers-dialog"),
             [this] {
                 ACT(s->press(Qt::Key_F9));
                 QVERIFY(waitUntil([&] { return s->openDialog<DialogFrame>(); }, "s->openDialog<DialogFrame>()"));
                 QVERIFY(waitUntil([&] { return shownPrinters(); }, "shownPrinters()"));
             },
             [this] { return printerRowFaults(); }},
            // F1: the list of keys over the sales screen.
            {QStringLiteral("key-help"),
             [this] {
                 ACT(s->press(Qt::Key_F1));
                 QVERIFY(waitUntil([&] { return s->home()->homeBody()->shortcutHost()->helpShown(); },
                                   "s->home()->homeBody()->shortcutHost()->helpShown()"));
             }},
            // The sale just made, as the cashier can open it again.
            {QStringLiteral("mini-invoice"),
             [this] {
                 invoice_panel::MiniInvoiceOptions options;
                 options.startupData = s->payment()->initData() ? &*s->payment()->initData() : nullptr;
                 invoice_panel::showMiniInvoice(context(), *s->payment()->lastSale(), options);
             }},
            {QStringLiteral("sign-out"), [this] { openFromProfileMenu(QStringLiteral("logout")); }},
            {QStringLiteral("pay"), [this] { ACT(s->pressToPay(Qt::Key_F8)); }},
            {QStringLiteral("quick-pay"), [this] { ACT(s->pressToPay(Qt::Key_F7)); }},
            {QStringLiteral("options"),
             [this, plain] { chooseOptions(fx->session, context(), productWithOptions(plain(3))); }},
            {QStringLiteral("unit"),
             [this, plain] { onProductUnitTap(fx->session, context(), {plain(4), plain(5)}); }},
            {QStringLiteral("price"), [this] { addPrice(context()); }},
            {QStringLiteral("product-info"),
             [this] { onProdNameTap(fx->session, context(), s->cart()->selectedProducts().at(0), 0); }},
            // The pay bar's parked carts (none parked: the dialog says so).
            {QStringLiteral("pending"), [this] { openDialogBy(QStringLiteral("pendingInvoice"), QAccessible::Button); }},
            {QStringLiteral("suspend-question"),
             [this] {
                 confirmDialog(context(), QStringLiteral("ensure_suspend"),
                               LocaleEx::tr(QStringLiteral("ensure_suspend_msg")) + QStringLiteral(" 1234.50"));
             }},
            {QStringLiteral("customer-sizes"), [this] { customerSizes(fx->session, context()); }},
            {QStringLiteral("sizes-and-parts"), [this] { clothSizesParts(fx->session, context()); },
             [this] { return chartFaults(); }},
            {QStringLiteral("shortcuts"), [this] { openDialogBy(QStringLiteral("shortcuts"), QAccessible::Button); }},
            {QStringLiteral("refused-sales"), [this] { openFromProfileMenu(QStringLiteral("refusedInvoices")); }},
            {QStringLiteral("open-shift"), [this] { openShift(fx->session, context()); }},
            {QStringLiteral("menu-order"), [this] { MenuOrder::showOrder(fx->session, context(), menuOrder()); }},
            {QStringLiteral("error-dialog"), [this] { AppDialogs::showErrorDialog(context(), {.cancel = true}); }},
            {QStringLiteral("warning-dialog"),
             [this] {
                 AppDialogs::showWarningDialog(context(), {.body = new DialogMessage(QStringLiteral("ensure_show_msg")),
                                                           .confirmText = QStringLiteral("ok")});
             }},
            {QStringLiteral("no-access"), [this] { noAccessDialog(context()); }},
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        s = std::make_unique<PosSession>();
        fx = s->fx.get();
        fx->server().data("users")[0]["shift_id"] = nullptr;
        fx->startApp(QStringLiteral("/LoginScreen"), QStringLiteral("en"), sizes[1]);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    void cleanupTestCase()
    {
        fx = nullptr;
        s.reset();
    }

    // The sign-in screen in every look, before anyone signs in.
    void signInScreen()
    {
        QStringList faults;
        for (const Look &look : looks) {
            setLook(look.size, look.language, look.dark);
            for (const QString &f : LayoutFaults(window(), window()).find())
                faults << QStringLiteral("sign-in %1 %2: %3").arg(sizeName(look.size), look.language, f);
            saveShot(QStringLiteral("sign-in"), look.size);
        }
        setLook(sizes[1], QStringLiteral("en"), true);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void signIn()
    {
        // The sign-in starts from the first look.
        setLook(sizes[1], QStringLiteral("en"), true);
        s->signIn(true);
        // Right after sign-in, the cart still empty: its header and buttons whole at every size.
        QStringList faults;
        for (QSize size : sizes) {
            setLook(size, QStringLiteral("en"), true);
            // The screens follow a new window size once it has settled; on
            // two busy cores the app bar took more than 3 s after the first
            // sign-in (the cashier's name was still cut at 3 s).
            QStringList found = LayoutFaults(window(), window()).find();
            if (!found.isEmpty()) {
                Awaiting awaiting(QStringLiteral("the empty cart at %1 without layout faults").arg(sizeName(size)));
                while (!(found = LayoutFaults(window(), window()).find()).isEmpty()) {
                    awaiting.tell(found.join(QStringLiteral("; ")));
                    QTest::qWait(50);
                }
            }
            faults += logoFaults() + cartHeaderFaults();
        }
        setLook(sizes[1], QStringLiteral("en"), true);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // One sale of the shift (the day's list has a row), paid in cash by
        // quick pay, then a cart with a few lines, all scanned.
        const size_t before = fx->server().data(QStringLiteral("invoices")).size();
        ACT(s->scan(QStringLiteral("6280000010023")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return s->openDialog<QuickPayBody>(); }, "s->openDialog<QuickPayBody>()"));
        ACT(s->click(s->tr(QStringLiteral("finish_wo_printing")), QAccessible::Button));
        QVERIFY(waitUntil([&] { return fx->server().data(QStringLiteral("invoices")).size() == before + 1; },
                          "fx->server().data(QStringLiteral(\"invoices\")).size() == before + 1"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        closeEverything();
        // The tables switch on, so the sales screen offers the tables pane.
        s->setSwitch(QStringLiteral("tables"), true);
        closeEverything();
        for (const char *code : {"6280000010023", "6280000010122", "6280000010221"})
            ACT(s->scan(QString::fromLatin1(code)));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 3; }, "s->shownLineCount() == 3"));
        // A printer typed in by hand on the printers screen, which lists it
        // from then on.
        printer = std::make_unique<LoopbackPrinter>();
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), printer->port());
    }

    void everyScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("wantDark");
        for (const Look &look : looks)
            QTest::addRow("%s %s %s", qPrintable(sizeName(look.size)), qPrintable(look.language), look.dark ? "dark" : "light")
                << look.size << look.language << look.dark;
    }
    void everyScreen()
    {
        QFETCH(QSize, size);
        QFETCH(QString, lang);
        QFETCH(bool, wantDark);
        closeEverything();
        setLook(size, lang, wantDark);
        QStringList faults;
        openFaults.clear();
        for (const Page &page : pages()) {
            page.open();
            if (QTest::currentTestFailed())
                return;
            QVERIFY(waitUntil([&] { return settled(); }, "settled()"));
            QWidget *scope = front();
            for (const QString &f : LayoutFaults(window(), scope).find())
                faults << page.name + QStringLiteral(": ") + f;
            for (const QString &f : dialogScrollFaults(scope))
                faults << page.name + QStringLiteral(": ") + f;
            if (page.drawn)
                faults += page.drawn();
            saveShot(page.name, size);
            closeEverything();
        }
        faults += openFaults;
        // Two notices at once, and the sign-in bar: they stand apart.
        AppToast::showBar(QStringLiteral("printFailed"), context());
        AppToast::showBar(QStringLiteral("invoiceSuspended"), context());
        AppSnackBar::showSnackBar(context());
        faults += LayoutFaults::noticeFaults(window());
        saveShot(QStringLiteral("notices"), size);
        for (FloatingBar *bar : window()->findChildren<FloatingBar *>())
            delete bar;
        for (const QString &f : std::as_const(faults))
            qInfo().noquote() << "layout fault:" << f;
        // The open profile menu and its backdrop cover the screen behind them
        // on purpose (a click beside the menu closes it).
        faults.removeIf([](const QString &f) {
            return f.startsWith(QStringLiteral("profile-menu: ")) && f.contains(QStringLiteral(": covered by "));
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

};

QTEST_MAIN(TestLayoutCheck)
#include "tst_layout_check_xvfb.moc"
