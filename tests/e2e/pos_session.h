#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QFileInfo>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include "../signin/signin_fixture.h"
#include "awaiting.h"
#include "person.h"
#include "printed_receipt.h"
#include "reckoner.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/screens/auth/login/widgets/login_button.h"
#include "ui/screens/auth/login/widgets/login_field.h"
#include "ui/screens/auth/login/widgets/login_form_field.h"
#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/body/invoice/cart_table_view.h"
#include "ui/screens/home/body/invoice/selected_products_list.h"
#include "ui/screens/home/body/invoice/invoice.h"
#include "ui/screens/home/body/invoice/item_selector.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/body/products/loader.h"
#include "ui/screens/home/body/products/products.h"
#include "ui/screens/home/body/products/products_item.h"
#include "ui/screens/home/drawer/my_drawer.h"
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/screens/home/body/invoice/customer_selector.h"
#include "ui/widgets/searchable_dropdown.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/screens/home/widgets/shortcut_host.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/screens/home/body/invoice/invoice_numbers_item.h"
#include "ui/screens/home/body/invoice/total.h"
#include "ui/screens/home/drawer_screens/app_settings/app_settings_screen.h"
#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"
#include "ui/widgets/app_switch.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/screens/home/drawer_screens/printers/printers_screen.h"
#include "ui/screens/home/drawer_screens/widgets/paper_size_switch.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/floating_bar.h"

// The real program's window driven as a cashier drives it (see Person),
// against the local back office over TLS; the program's own classes are not
// mocked. What it reads of the holders and screens is for assertions only.
class PosSession : public Person
{
public:
    // realtimePort: the back office's realtime server too (0: any free port).
    explicit PosSession(int realtimePort = -1)
        : Person([this] { return fx && fx->app ? static_cast<QWidget *>(fx->app.get()) : nullptr; }),
          fx(std::make_unique<SignInFixture>(realtimePort))
    {
    }

    template <typename T>
    T *find() const
    {
        return fx->navigator()->findChild<T *>();
    }
    using Person::find;
    HomeScreen *home() const { return find<HomeScreen>(); }
    InvoiceCubit *cart() const { return home()->holders()->invoiceCubit(); }
    PayCubit *payment() const { return home()->holders()->payCubit(); }
    ProductsCubit *catalogue() const { return home()->holders()->productsCubit(); }
    Products *pane() const { return qobject_cast<Products *>(home()->homeBody()->productsPane()); }
    invoice_panel::Invoice *panel() const
    {
        return qobject_cast<invoice_panel::Invoice *>(home()->homeBody()->invoicePanel());
    }

    // The program's window on the screen, as the desktop gives it the keyboard.
    void start(const QString &route, const QString &language, QSize size)
    {
        shownLanguage = language;
        fx->startApp(route, language, size);
        QApplication::setActiveWindow(fx->app->window());
    }

    // A keyboard-wedge scanner: the whole code at machine speed, then Enter,
    // through the window as the X server delivers it; the listener hears the
    // keys 10 ms apart whatever the load of the machine.
    Act scan(const QString &code) const
    {
        qint64 at = 0;
        panel()->scanner()->setClock([&at](const QKeyEvent *) { return at += 10; });
        const Act act = const_cast<PosSession *>(this)->Person::scan(code);
        panel()->scanner()->setClock({});
        return act;
    }
    // The cart's rows as its table shows them, newest first, each as its
    // cells' texts (CartModel's columns); none while the table is not on
    // the screen or shows the empty-cart picture.
    QList<QStringList> shownLines() const
    {
        QList<QStringList> rows;
        const invoice_panel::SelectedProductsList *list = panel() ? panel()->selectedProducts() : nullptr;
        if (!list || !list->isVisible() || list->showsEmptyCart() || !list->table()->isVisible())
            return rows;
        const QAbstractItemModel *model = list->table()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            rows << cells;
        }
        return rows;
    }
    qsizetype shownLineCount() const { return shownLines().size(); }
    // The table shows the empty-cart picture.
    bool cartShownEmpty() const
    {
        const invoice_panel::SelectedProductsList *list = panel() ? panel()->selectedProducts() : nullptr;
        return list && list->isVisible() && list->showsEmptyCart();
    }
    // The newest row's cell of that column (CartModel::Column).
    QString newestLine(int column) const { return shownLines().value(0).value(column); }
    // The items in the cart: the count cells added up.
    double itemsInCart() const
    {
        double n = 0;
        for (const QStringList &row : shownLines())
            n += row.value(invoice_panel::CartModel::CountColumn).toDouble();
        return n;
    }
    template <typename T>
    T *openDialog() const
    {
        for (T *w : fx->app->window()->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The visible widget of that name in the window (a dialog's part), to read.
    QWidget *dialogNamed(const QString &name) const
    {
        for (QWidget *w : fx->app->window()->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The printers list is open and not on its way out.
    bool printersAsking() const
    {
        auto *list = openDialog<Printers>();
        const DialogFrame *frame = list ? DialogFrame::of(list) : nullptr;
        return frame && !frame->isClosing();
    }
    // The printers dialog's row of the printer listening on that loopback
    // port, once the scan lists it (other printers of this machine may be
    // listed too); the wait, with no clock, logs the rows listed.
    QString printerRow(quint16 port) const
    {
        QString row;
        const auto listed = [&](QStringList *rows) {
            const Printers *list = openDialog<Printers>();
            for (int r = 0; list && r < list->model()->rowCount(); ++r) {
                *rows << list->model()->index(r, 0).data().toString();
                if (const POSPrinterPtr p = list->model()->printerAt(r); p && p->port == std::optional<int>(port))
                    row = rows->last();
            }
            return !row.isEmpty();
        };
        QStringList rows;
        if (!listed(&rows)) {
            Awaiting awaiting(QStringLiteral("the printer on port %1 in the printers list").arg(port));
            while (!listed(&rows)) {
                awaiting.tell(rows.join(QStringLiteral(" | ")));
                rows.clear();
                QTest::qWait(50);
            }
        }
        return row;
    }
    // Clicks the row of the printer on that port in the printers dialog;
    // done once the dialog has closed.
    Act choosePrinter(quint16 port)
    {
        const QString row = printerRow(port);
        if (Act act = clickItem(row); !act)
            return act;
        waitUntil([&] { return !printersAsking(); },
                  QStringLiteral("the printers list to close after a click on \"%1\"").arg(row));
        return {};
    }
    // The dialogs on the screen, by their bodies' kinds (for failure messages).
    QString openDialogs() const
    {
        QStringList shown;
        for (DialogFrame *d : fx->app->window()->findChildren<DialogFrame *>())
            if (d->isVisible()) {
                QStringList kinds;
                for (QWidget *w : d->findChildren<QWidget *>())
                    if (w->isVisible() && !shownTexts(w).isEmpty())
                        kinds << shownTexts(w).first();
                shown << QStringLiteral("%1%2[%3]").arg(d->isClosing() ? "closing " : "", d->objectName(), kinds.join(','));
            }
        return shown.join(QStringLiteral(" | "));
    }
    // The notices on the screen at one moment, as a person notes them
    // before a step: a notice that slides in after it is that step's answer
    // even while an earlier one of the same text is still on its way out.
    using Notices = QList<QPointer<const FloatingBar>>;
    Notices shownNotices() const
    {
        Notices bars;
        for (const FloatingBar *bar : fx->app->window()->findChildren<FloatingBar *>())
            bars << bar;
        return bars;
    }
    // A notice of that locale key is on the screen, other than those noted
    // in `before` (a gone bar's pointer reads null: a new one at its address
    // counts as new).
    bool toastShown(const QString &key, const Notices &before = {}) const
    {
        const QString text = tr(key);
        for (const QPointer<const FloatingBar> &bar : shownNotices())
            if (bar->text() == text && !before.contains(bar))
                return true;
        return false;
    }
    // F6, F7 or F8 until a pay dialog opens: while the start-up data still
    // loads the till says so ("paymentLoading") and opens nothing, and the
    // cashier presses again once that notice has gone. Every press is
    // answered by the one or the other: no press is repeated on a clock.
    Act pressToPay(Qt::Key key)
    {
        const auto payOpen = [&] { return openDialog<QuickPayBody>() || dialogNamed(QStringLiteral("payDialogBody")); };
        const QString pressed = QKeySequence(key).toString();
        for (;;) {
            if (Act act = press(key); !act)
                return act;
            waitUntil([&] { return payOpen() || toastShown(QStringLiteral("paymentLoading")); },
                      QStringLiteral("a pay dialog, or the notice that payment data is loading, after %1").arg(pressed));
            if (payOpen())
                return {};
            waitUntil([&] { return !toastShown(QStringLiteral("paymentLoading")); },
                      QStringLiteral("the notice that payment data is loading to go, after %1").arg(pressed));
        }
    }
    // The first text on screen that does not lie inside the window (empty:
    // none), or "nothing shown" while fewer than four texts are up.
    QString clippedText() const
    {
        QWidget *window = fx->app->window();
        const QRect inside = window->rect();
        int checked = 0;
        for (AppText *text : window->findChildren<AppText *>()) {
            if (!text->isVisibleTo(window) || text->displayedText().isEmpty())
                continue;
            ++checked;
            const QRect at(text->mapTo(window, QPoint(0, 0)), text->size());
            if (!inside.contains(at))
                return QStringLiteral("outside the window: ") + text->displayedText();
        }
        return checked > 3 ? QString() : QStringLiteral("nothing shown");
    }
    // Every text on screen lies inside the window (once the window has
    // settled after a change of size, language or theme).
    void nothingClipped() const
    {
        QVERIFY(waitUntil([&] { return clippedText().isEmpty(); }, "no text clipped"));
    }
    // Every dialog on the screen has slid in and none is on its way out.
    bool dialogsAtRest() const
    {
        for (DialogFrame *d : fx->app->window()->findChildren<DialogFrame *>())
            if (d->isVisible() && (d->isClosing() || (d->card() && d->card()->geometry() != d->cardGeometry())))
                return false;
        return true;
    }
    // Saved only when ZORVI_SCREENSHOT_DIR names a folder, once the dialogs are at rest.
    void saveShot(const QString &name) const
    {
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QVERIFY(waitUntil([&] { return dialogsAtRest(); }, "dialogsAtRest()"));
        QCoreApplication::processEvents();
        QVERIFY(fx->app->window()->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }

    // The cart's summary as the panel under the cart shows it: sub total,
    // discount, tax and total texts (empty when the panel is not shown).
    QStringList shownSummary() const
    {
        invoice_panel::Total *t = panel() ? panel()->totals() : nullptr;
        if (!t || !t->isVisible() || !t->finalTotal()->isVisible())
            return {};
        return {t->subTotal()->value(), t->discount()->value(), t->tax()->value(), t->finalTotal()->value()};
    }
    // The summary the price tags give for that cart, as the panel writes it.
    static QStringList summaryOf(const reckoner::Figures &f)
    {
        using reckoner::Cart;
        return {Cart::text(f.subTotal), Cart::text(f.discount), Cart::text(f.tax), Cart::text(f.total)};
    }

    // The sales screen's background as drawn, "#rrggbb".
    QString shownBackground() const { return home() ? home()->palette().color(QPalette::Window).name() : QString(); }
    static inline const QString darkBackground = QStringLiteral("#1d2230");
    static inline const QString lightBackground = QStringLiteral("#f6f3f3");

    // The catalogue is in: the grid shows tiles and the loading bar (loaded
    // and total counts) has gone.
    bool catalogueShown() const
    {
        const Products *p = pane();
        return p && p->isVisible() && p->grid()->isVisible() && p->grid()->model()->rowCount() > 0 && !p->loader()->isVisible();
    }
    // The catalogue grid shows a tile of that name.
    bool tileShown(const QString &name) const
    {
        const Products *p = pane();
        if (!p || !p->grid()->isVisible())
            return false;
        const QAbstractItemModel *model = p->grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == name)
                return true;
        return false;
    }
    // The name the cart's customer row shows.
    QString shownCustomer() const
    {
        const invoice_panel::Invoice *p = panel();
        return p && p->customerSelector()->isVisible() && !p->customerSelector()->showsLoading()
                   ? p->customerSelector()->list()->customerDropdown()->label()
                   : QString();
    }
    // A customer's name as the window shows it, from the back office's records.
    QString customerName(const QString &englishName) const
    {
        for (const auto &c : fx->server().data(QStringLiteral("customers")))
            if (c.value("en_name", std::string()) == englishName.toStdString())
                return QString::fromStdString(c.value(shownLanguage == QLatin1String("ar") ? "ar_name" : "en_name", std::string()));
        return {};
    }
    // Picks a customer in the cart's customer row as a cashier does: opens
    // the list on the name it shows, types the start of the English name
    // (Latin letters find a name shown in Arabic too) and clicks the name
    // the list shows in the window's language.
    void chooseCustomer(const QString &englishName)
    {
        const QString shown = customerName(englishName);
        QVERIFY2(!shown.isEmpty(), qPrintable("no customer " + englishName));
        QVERIFY(waitUntil([&] { return !shownCustomer().isEmpty(); }, "!shownCustomer().isEmpty()"));
        ACT(click(shownCustomer()));
        ACT(type(englishName.left(4)));
        ACT(clickItem(shown));
        QVERIFY(waitUntil([&] { return shownCustomer() == shown; }, "shownCustomer() == shown"));
        expected.customerRate(reckoner::customerRate(englishName));
    }

    // The rows the open invoice list shows, each as its cells' texts.
    QList<QStringList> listedInvoices() const
    {
        QList<QStringList> rows;
        const InvoiceScreen *list = openDialog<InvoiceScreen>();
        const QAbstractItemModel *model = list ? list->view()->model() : nullptr;
        for (int r = 0; model && r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            rows << cells;
        }
        return rows;
    }
    // The sales the drawer's "offline invoices" list shows as waiting for
    // upload, each as its cells' texts (InvoiceListModel's columns); the
    // list is closed again.
    void readWaitingSales(QList<QStringList> *waiting)
    {
        waiting->clear();
        drawerEntry(QStringLiteral("offlineInvoices"));
        QVERIFY(waitUntil([&] { return openDialog<InvoiceScreen>(); }, "openDialog<InvoiceScreen>()"));
        QVERIFY(waitUntil([&] { return dialogsAtRest(); }, "dialogsAtRest()"));
        for (const QStringList &row : listedInvoices())
            if (row.value(InvoiceListModel::Status) == tr(QStringLiteral("waitingUpload")))
                *waiting << row;
        ACT(press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !openDialog<DialogFrame>(); }, "!openDialog<DialogFrame>()"));
    }
    // The number of the one sale waiting that is not among `known`, once
    // the list shows it at `amount`; empty when there is none such.
    QString newWaitingSale(const QStringList &known, const QString &amount)
    {
        QList<QStringList> waiting;
        readWaitingSales(&waiting);
        QString found;
        for (const QStringList &row : std::as_const(waiting))
            if (!known.contains(row.value(InvoiceListModel::InvoiceNo))) {
                if (!found.isEmpty() || row.value(InvoiceListModel::Amount) != amount)
                    return {};
                found = row.value(InvoiceListModel::InvoiceNo);
            }
        return found;
    }
    // How many sales the app bar says wait for upload.
    QString queueCount() const
    {
        auto *bar = find<MyAppBar>();
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("queueCount")) : nullptr;
        return label ? label->text() : QString();
    }

    // The demo cashier's open shift at the back office (empty: none), and
    // that it is open in the shift records.
    std::optional<qint64> openShiftAtBackOffice() const
    {
        for (const auto &u : fx->server().data(QStringLiteral("users")))
            if (u.value("email", std::string()) == SignInFixture::demoEmail.toStdString() && u.contains("shift_id")
                && u["shift_id"].is_number())
                for (const auto &shift : fx->server().data(QStringLiteral("shifts")))
                    if (shift.value("id", qint64(-1)) == u["shift_id"].get<qint64>() && shift.value("status", std::string()) == "open")
                        return u["shift_id"].get<qint64>();
        return std::nullopt;
    }
    // The home screen is the one page open; what stands over it are dialogs.
    bool homeIsThePage() const
    {
        const QStringList routes = fx->routes();
        if (routes.value(0) != QLatin1String("/HomeScreen"))
            return false;
        for (qsizetype i = 1; i < routes.size(); ++i)
            if (!routes[i].isEmpty())
                return false;
        return true;
    }
    // The home screen asks for a shift (none is open for the cashier).
    bool asksForShift() const
    {
        const OpenShiftDialog *d = find<OpenShiftDialog>();
        return d && d->isVisible();
    }

    // The profile menu, opened by the demo cashier's name in the app bar.
    void openProfileMenu(const QString &language)
    {
        ACT(click(language == QLatin1String("ar") ? QStringLiteral("أمين الصندوق") : QStringLiteral("Demo Cashier")));
        QVERIFY2(waitUntil([&] { return sees(tr("change_password")); },
                           "sees(tr(\"change_password\"))"), "the profile menu did not open");
    }

    // Signs out from the profile menu, once the question before it counts
    // `parked` parked carts (lost with the sign-out) and `queued` sales
    // still waiting for upload.
    void signOut(int parked = 0, int queued = 0)
    {
        openProfileMenu(shownLanguage);
        ACT(click(tr("logout")));
        QVERIFY(waitUntil([&] { return sees(tr("signOutConfirm").arg(QString::number(parked), QString::number(queued))); },
                          "sees(tr(\"signOutConfirm\").arg(QString::number(parked), QString::number(queued)))"));
        ACT(click(tr("yes"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return fx->routes() == QStringList{"/LoginScreen"}; },
                          "fx->routes() == QStringList{\"/LoginScreen\"}"));
    }

    // Opens the drawer with its app-bar button and clicks the entry of that locale key.
    void drawerEntry(const QString &key)
    {
        ACT(click(tr("openMenu")));
        QVERIFY(waitUntil([&] { return home()->drawer() && home()->drawer()->isOpen(); },
                          "home()->drawer() && home()->drawer()->isOpen()"));
        ACT(click(tr(key), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !home()->drawer()->isOpen(); }, "!home()->drawer()->isOpen()"));
    }

    // Signs in through the form, opens the shift through its dialog when the
    // cashier has none, and returns when the start-up data, customers and
    // the catalogue have arrived.
    void signIn(bool opensShift, const QString &email = SignInFixture::demoEmail,
                const QString &password = SignInFixture::demoPassword)
    {
        ACT(fill(tr("email"), email));
        ACT(fill(tr("password"), password));
        ACT(click(tr("login"), QAccessible::Button));
        if (opensShift) {
            ACT(fill(tr("open_box_amount"), "150"));
            ACT(click(tr("open"), QAccessible::Button));
            QVERIFY(waitUntil([&] { return !find<OpenShiftDialog>(); }, "!find<OpenShiftDialog>()"));
        }
        // Home is the page. A notice the till gives as it opens (refused
        // records found at start) may already stand over it, sooner or later
        // than this check looks: the test that expects one reads it.
        QVERIFY2(waitUntil([&] { return homeIsThePage(); },
                           "homeIsThePage()"), qPrintable(fx->routes().join(", ") + " | " + openDialogs()));
        QVERIFY(openShiftAtBackOffice());
        QVERIFY(!asksForShift());
        QVERIFY(waitUntil([&] { return catalogueShown(); }, "catalogueShown()"));
        QVERIFY(waitUntil([&] { return !shownCustomer().isEmpty(); }, "!shownCustomer().isEmpty()"));
    }

    // Turns a switch of the settings screen (its title's locale key) to `on`
    // as a cashier does: the drawer's settings entry, a click on the
    // switch's row when it stands otherwise, and back to the sales view by
    // the drawer's home entry.
    void setSwitch(const QString &key, bool on)
    {
        drawerEntry(QStringLiteral("appSettings"));
        AppSettingsScreen *settings = nullptr;
        QVERIFY(waitUntil([&] { return (settings = qobject_cast<AppSettingsScreen *>(home()->currentBody())) && settings->isVisible(); },
                          "(settings = qobject_cast<AppSettingsScreen *>(home()->currentBody())) && settings->isVisible()"));
        AppSwitch *toggle = settings->switchOf(key);
        QVERIFY2(toggle, qPrintable("no switch " + key));
        QVERIFY(waitUntil([&] { return toggle->isVisible(); }, "toggle->isVisible()"));
        if (toggle->isChecked() != on)
            ACT(click(tr(key), QAccessible::Button));
        QVERIFY(waitUntil([&] { return toggle->isChecked() == on; }, "toggle->isChecked() == on"));
        drawerEntry(QStringLiteral("homePage"));
        QVERIFY(waitUntil([&] { return panel() && panel()->isVisible(); }, "panel() && panel()->isVisible()"));
    }

    // Chooses the receipt paper on the settings screen as the list shows it
    // ("80 mm", "A4"), and goes back to the sales view; `before`: the
    // paper the list showed before.
    void choosePaper(const QString &size, QString *before = nullptr)
    {
        drawerEntry(QStringLiteral("appSettings"));
        AppSettingsScreen *settings = nullptr;
        QVERIFY(waitUntil([&] { return (settings = qobject_cast<AppSettingsScreen *>(home()->currentBody())) && settings->isVisible(); },
                          "(settings = qobject_cast<AppSettingsScreen *>(home()->currentBody())) && settings->isVisible()"));
        PaperSizeSwitch *paper = settings->findChild<PaperSizeSwitch *>();
        QVERIFY(paper);
        QComboBox *combo = paper->dropdown()->combo();
        const QString shown = QChar(0x200E) + size; // the label reads left to right in Arabic too
        QVERIFY(waitUntil([&] { return combo->isVisible(); }, "combo->isVisible()"));
        if (before)
            *before = combo->currentText().mid(1);
        if (combo->currentText() != shown) {
            ACT(clickAt(combo, combo->rect().center()));
            ACT(clickItem(shown));
        }
        QVERIFY(waitUntil([&] { return combo->currentText() == shown; }, "combo->currentText() == shown"));
        drawerEntry(QStringLiteral("homePage"));
        QVERIFY(waitUntil([&] { return panel() && panel()->isVisible(); }, "panel() && panel()->isVisible()"));
    }
    // Adds a network printer on the printers screen (its address and port
    // typed, then "+"), and goes back to the sales view.
    void addNetworkPrinter(const QString &address, quint16 port)
    {
        drawerEntry(QStringLiteral("printers"));
        QVERIFY(waitUntil([&] { return find<PrintersScreen>() && find<PrintersScreen>()->isVisible(); },
                          "find<PrintersScreen>() && find<PrintersScreen>()->isVisible()"));
        ACT(fill(tr("printerAddress"), address));
        ACT(fill(tr("printerPort"), QString::number(port)));
        ACT(click(QStringLiteral("+"), QAccessible::Button));
        // The fields empty once it is listed.
        QVERIFY(waitUntil([&] { return qobject_cast<QLineEdit *>(input(tr("printerAddress"))) && qobject_cast<QLineEdit *>(input(tr("printerAddress")))->text().isEmpty(); },
                          "qobject_cast<QLineEdit *>(input(tr(\"printerAddress\"))) && qobject_cast<QLineEdit *>(input(tr(\"printerAddress\")))->text().isEmpty()"));
        drawerEntry(QStringLiteral("homePage"));
        QVERIFY(waitUntil([&] { return panel() && panel()->isVisible(); }, "panel() && panel()->isVisible()"));
    }

    // What the seed's price tags say the cart in the window comes to: the
    // walks add to it as they sell (PayingSession::sellOne does) and compare
    // it with what the screen shows and the back office stores.
    reckoner::Cart expected;
    // The language the window was started in.
    QString shownLanguage = QStringLiteral("en");

    std::unique_ptr<SignInFixture> fx;
};
