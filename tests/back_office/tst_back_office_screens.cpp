/*
 * Runs the signed-in program inside one process and checks it from outside: a slot acts through
 * taps, keys or the cubits, then reads the result back from the widgets, the local store, the
 * session and the requests the test server received. The screen tests begin with openHome(), which
 * signs in and waits for the start-up data; the tests of plain rules (switch defaults, print
 * count, search ranking) skip it and work on the session or on values alone. Widgets and cubits
 * are looked up again through the fixture on each use, so the accessors follow the current page.
 * Much of the work finishes later in the event loop, hence the QTRY checks and await().
 */
#include <QClipboard>
#include "core/session/session.h"
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTextLayout>
#include <QTableView>
#include <QTest>

#include "../queue/queue_test_support.h"
#include "../signin/signin_fixture.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/cubit/language/language_cubit.h"
#include "core/helpers/invoice_search.h"
#include "core/pricing/money.h"
#include "core/repository/user_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "core/utils/app_localizations.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/drawer/drawer_item.h"
#include "ui/screens/home/drawer/my_drawer.h"
#include "core/cubit/home/drawer/add_customer_cubit.h"
#include "ui/screens/home/drawer_screens/add_customer.h"
#include "ui/screens/home/drawer_screens/widgets/add_customer_item.h"
#include "core/utils/text_editing_controller.h"
#include "ui/widgets/phone_number_selector/widgets/input_widget.h"
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"
#include "ui/screens/home/drawer_screens/add_expenses/add_expenses.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/payment.h"
#include "ui/screens/home/drawer_screens/app_settings/app_settings_screen.h"
#include "ui/screens/home/drawer_screens/invoice_settings/invoice_settings_screen.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/screens/home/drawer_screens/todays_sales/close_shift_body.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/screens/home/drawer_screens/widgets/invoice_settings_item.h"
#include "ui/screens/home/drawer_screens/widgets/paper_size_switch.h"
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"
#include "ui/screens/home/drawer_screens/widgets/settings_item.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_switch.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "ui/widgets/form_field.h"

// The drawer and the back-office screens of the signed-in cashier
// (offscreen, against the TLS back office): navigation and rights, the
// settings that take effect at once, the day's sales and the shift
// closing with its guard for queued sales, the invoice lists and the
// credit payment.
class TestBackOfficeScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<SignInFixture> fx;

    LoginCubit *login() const { return BlocProvider::of<LoginCubit>(fx->navigator()); }
    // Null until openHome() has pushed the home screen. drawer(), pay() and context() below go
    // through it without a check, so a test must call openHome() before it uses one of them.
    HomeScreen *home() const { return fx->navigator()->findChild<HomeScreen *>(); }
    DrawerCubit *drawer() const { return home()->holders()->drawerCubit(); }
    PayCubit *pay() const { return home()->holders()->payCubit(); }
    QWidget *context() const { return home()->holders(); }

    // The order matters: the login needs the app's first page, the home screen needs the signed-in
    // session, and the waits need the home screen's cubits. By default a failed QVERIFY in a
    // helper leaves just the helper, so the calling test goes on although it is already marked as
    // failed.
    void openHome()
    {
        fx->startApp();
        QVERIFY(await(login()->login(fx->navigator()->currentPage(),
                                     LoginDTO{SignInFixture::demoEmail, SignInFixture::demoPassword})));
        fx->navigator()->pushReplacementNamed("/HomeScreen");
        QVERIFY(home());
        // Tests rely on these waits: rightsAreCheckedWhereTheyAct() dereferences initData() with
        // no check of its own.
        QTRY_VERIFY_WITH_TIMEOUT(pay()->initData().has_value(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!home()->holders()->invoiceCubit()->customers().isEmpty(), 15000);
        // The payment holder has set itself up for the first sale.
        QTRY_VERIFY_WITH_TIMEOUT(!pay()->paymentMethods().isEmpty() && pay()->state() != QLatin1String("GetInitLoading"), 15000);
    }
    // Gives the first shown widget of the type under the app's window, or null. findChildren()
    // also returns hidden widgets, so without the isVisible() test a dialog that has closed but
    // not yet been deleted would still count as open. Null is a normal answer: tests poll for it
    // to see a dialog go away.
    template <typename T>
    T *visible() const
    {
        for (T *w : fx->app->window()->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Searches by object name, because the sentence itself holds a count and depends on the
    // language. Null while the question is not on screen.
    AppText *queuedQuestion() const
    {
        for (AppText *t : fx->app->window()->findChildren<AppText *>(QStringLiteral("queuedCloseMessage")))
            if (t->isVisible())
                return t;
        return nullptr;
    }
    // Compares the message key rather than the displayed words, so the answer is the same in
    // either language.
    bool noAccessShown() const
    {
        for (DialogMessage *m : fx->app->window()->findChildren<DialogMessage *>())
            if (m->isVisible() && m->key() == QLatin1String("no_access"))
                return true;
        return false;
    }
    // Has to run between two refusals in one test: a "no_access" dialog left open would satisfy
    // the next noAccessShown() before the new action had done anything. The wait at the end covers
    // dialogs that disappear a little after close().
    void closeDialogs()
    {
        for (DialogFrame *f : fx->app->window()->findChildren<DialogFrame *>())
            f->close();
        QTRY_VERIFY(!visible<DialogFrame>());
    }
    bool toasted(const QString &key) const
    {
        return fx->shownOf(QStringLiteral("toast")).contains(key);
    }
    // Takes a MyDrawer entry, which is a different numbering from the DrawerCubit screens. The
    // drawer is opened first so that the item can receive the click, and the tap itself must close
    // it again.
    void tapEntry(int index)
    {
        home()->openDrawer();
        DrawerItem *item = home()->drawer()->item(index);
        QVERIFY(item);
        QTest::mouseClick(item, Qt::LeftButton);
        QVERIFY(!home()->drawer()->isOpen());
    }

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and also around each data row,
    // so every row starts with a new fixture, and a changed right, setting or queued sale can't
    // leak into the next one.
    void init() { fx = std::make_unique<SignInFixture>(); }
    void cleanup() { fx.reset(); }

    void drawerSwitchesBodiesAndFollowsTheHighlight()
    {
        openHome();
        home()->openDrawer();
        MyDrawer *menu = home()->drawer();
        QCOMPARE(menu->items().size(), 10);
        QVERIFY(menu->item(MyDrawer::homePage)->isSelected());
        QCOMPARE(menu->siteName()->displayedText(), QStringLiteral("Zorvi Demo Site"));
        // A tap outside the panel closes it.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() - 5, menu->height() / 2));
        QVERIFY(!menu->isOpen());

        tapEntry(MyDrawer::appSettings);
        QVERIFY(qobject_cast<AppSettingsScreen *>(home()->currentBody()));
        // The cubit keeps two values: the screen being shown and the highlighted entry.
        // changeScreen() takes both, the screen first.
        QCOMPARE(drawer()->selectedIndex(), int(MyDrawer::appSettings));
        home()->openDrawer();
        QVERIFY(menu->item(MyDrawer::appSettings)->isSelected());
        QVERIFY(!menu->item(MyDrawer::homePage)->isSelected());
        menu->close();
        // The change-password screen of the profile menu highlights no entry.
        QVERIFY(drawer()->changeScreen(DrawerCubit::changePasswordScreen, 8));
        // An index of 8 went in together with the screen, so the loop goes through the whole list
        // to show that neither that entry nor another one lights up.
        home()->openDrawer();
        for (DrawerItem *i : menu->items())
            QVERIFY(!i->isSelected());
        menu->close();
        tapEntry(MyDrawer::homePage);
        // Compares addresses: the body on show must be the very widget that homeBody() returns,
        // not another one of the same type.
        QCOMPARE(home()->currentBody(), static_cast<QWidget *>(home()->homeBody()));
    }

    // The phone of the add-customer screen follows the phone library for the
    // chosen country: 8-digit numbers of the Gulf states are valid, a
    // number that is none is refused with "invalidPhone", pasted numbers in
    // international, dialled-abroad or dashed form become the national
    // number, and digits of any script count.
    void phonesOfTheAddCustomerScreen()
    {
        // These rows are looped over inside one test instead of coming from a _data() function, so
        // they share a single sign-in. The price is that the first failing row ends the test and
        // the rows after it don't run; `name` tells which one it was.
        struct Row
        {
            const char *name;
            const char *country;
            QString input;
            bool pasted;
            const char *kept; // nullptr: refused
        };
        // In the paste rows the foreign prefix is dropped and the national 0 put in front: "+966
        // 50 123 4567" loses 966, which leaves 501234567, and is kept as "0501234567".
        const QList<Row> rows{
            {"Qatar, 8 digits", "QA", QStringLiteral("33123456"), false, "33123456"},
            {"Bahrain, 8 digits", "BH", QStringLiteral("36001234"), false, "36001234"},
            {"Kuwait, 8 digits", "KW", QStringLiteral("50012345"), false, "50012345"},
            {"Oman, 8 digits", "OM", QStringLiteral("92123456"), false, "92123456"},
            {"Saudi Arabia, no number", "SA", QStringLiteral("123456789"), false, nullptr},
            {"Saudi Arabia, too short", "SA", QStringLiteral("05012345"), false, nullptr},
            {"international paste", "SA", QStringLiteral("+966 50 123 4567"), true, "0501234567"},
            {"dialled-abroad paste", "SA", QStringLiteral("00966501234567"), true, "0501234567"},
            {"dashed paste", "SA", QStringLiteral("050-123-4567"), true, "0501234567"},
            {"Arabic-Indic digits", "SA", QStringLiteral("٠٥٠١٢٣٤٥٦٧"), false, "0501234567"},
            {"Egypt", "EG", QStringLiteral("01001234567"), false, "01001234567"},
        };
        openHome();
        // Each row leaves the screen at its end and opens it again here. The input is typed or
        // pasted without emptying the field first, so a number left over from the row before would
        // run together with the new one.
        for (const Row &row : rows) {
            QVERIFY(drawer()->changeScreen(DrawerCubit::addCustomerScreen, 10));
            auto *screen = qobject_cast<AddCustomer *>(home()->currentBody());
            QVERIFY(screen);
            PhoneNumberField *phone = screen->item(AddCustomerCubit::phoneField)->phoneField();
            for (const Country &c : phone->countries())
                if (c.alpha2Code == QLatin1String(row.country))
                    phone->onCountryChanged(c);
            // The cubit must know the country before the digits arrive, because the same digits
            // can be valid in one country and not in another. A code missing from the field's list
            // would change nothing and show up here as a timeout, unless that country was already
            // chosen.
            QTRY_COMPARE(screen->cubit()->iso(), QString::fromLatin1(row.country));
            QLineEdit *edit = phone->textField()->lineEdit();
            edit->setFocus();
            if (row.pasted) {
                // A real paste reaches the field as one edit holding the whole text, spaces, plus
                // sign and dashes included, which typing one character at a time would not test.
                QGuiApplication::clipboard()->setText(row.input);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                // Sends the character as the text of a key event without a key code.
                // QTest::keyClicks() converts to Latin-1 first, which has no Arabic-Indic digits,
                // so that row could not be typed with it.
                for (const QChar c : row.input)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            // With the name filled in, the phone is the field left to decide firstInvalidField():
            // empty for an accepted number, the phone's index for a refused one.
            screen->cubit()->controller(AddCustomerCubit::arNameField)->setText(QStringLiteral("عميل"));
            const std::optional<QString> refusal = screen->cubit()->validate(AddCustomerCubit::phoneField, edit->text());
            if (row.kept) {
                QVERIFY2(!refusal, row.name);
                QVERIFY2(!screen->cubit()->firstInvalidField(), row.name);
                // Checks the number twice: as the cubit holds it and as it stands in the request
                // built for the server.
                QCOMPARE(screen->cubit()->phone(), QString::fromLatin1(row.kept));
                QCOMPARE(screen->cubit()->request().phone, QString::fromLatin1(row.kept));
            } else {
                QVERIFY2(refusal == LocaleEx::tr(QStringLiteral("invalidPhone")), row.name);
                QVERIFY2(screen->cubit()->firstInvalidField() == std::optional<int>(AddCustomerCubit::phoneField), row.name);
            }
            QVERIFY(drawer()->changeScreen(DrawerCubit::homeBodyScreen, 0));
        }
    }

    void rightsAreCheckedWhereTheyAct_data()
    {
        QTest::addColumn<bool>("loaded"); // false: the start-up data failed to load
        QTest::newRow("a right taken away") << true;
        QTest::newRow("no start-up data") << false;
    }
    void rightsAreCheckedWhereTheyAct()
    {
        QFETCH(bool, loaded);
        openHome();
        if (loaded) {
            // Changes a copy and puts it back through setInit(). The home screen is already built
            // by now, so the test passes only if the rights are read at the moment of the action,
            // not remembered from when the drawer was made.
            Init init = *pay()->initData();
            init.userSettings.mayAddCustomers = false;
            init.userSettings.canAddNewProduct = false;
            init.userSettings.canAddExpenses = false;
            init.userSettings.allowCloseShift = false;
            fx->session.setInit(init);
        } else {
            // Without start-up data there are no rights to read, and that must count as a refusal,
            // not as permission.
            fx->session.setInit(std::nullopt);
        }
        // A refused tap must leave both values of the cubit alone: the sales body stays on show
        // and the home entry stays highlighted.
        for (int entry : {int(MyDrawer::addCustomer), int(MyDrawer::addProduct), int(MyDrawer::addExpenses)}) {
            tapEntry(entry);
            QTRY_VERIFY(noAccessShown());
            QCOMPARE(drawer()->screenIndex(), int(DrawerCubit::homeBodyScreen));
            QCOMPARE(drawer()->selectedIndex(), int(MyDrawer::homePage));
            closeDialogs();
        }
        // The day's sales and the close itself, also when called directly.
        drawer()->todaysSales();
        QTRY_VERIFY(noAccessShown());
        QVERIFY(!visible<TodaysSales>());
        closeDialogs();
        // 100 is an acceptable closing amount, so the refusal that follows can't come from the
        // cash check and must come from the missing right.
        drawer()->setCloseCashText(QStringLiteral("100"));
        QVERIFY(!await(drawer()->closeShift(context())));
        QTRY_VERIFY(noAccessShown());
        QVERIFY(fx->server().requestsTo(QStringLiteral("/app/close-shift")).isEmpty());
    }

    void appSettingsStoreAtOnceAndTakeEffect()
    {
        openHome();
        QVERIFY(drawer()->changeScreen(DrawerCubit::appSettingsScreen, MyDrawer::appSettings));
        auto *screen = qobject_cast<AppSettingsScreen *>(home()->currentBody());
        QVERIFY(screen);
        QCOMPARE(screen->items().size(), 9);
        // Sounds start on; two taps store off, then on again.
        QVERIFY(screen->switchOf("sounds")->isChecked());
        // Switched off through the row and on again through the switch itself, since both ways
        // must end in the same stored value.
        screen->item("sounds")->tap();
        QVERIFY(!screen->switchOf("sounds")->isChecked());
        QCOMPARE(fx->store.getData(StorageKeys::sounds), QVariant(false));
        QTest::mouseClick(screen->switchOf("sounds"), Qt::LeftButton);
        QCOMPARE(fx->store.getData(StorageKeys::sounds), QVariant(true));
        // Each switch changes its own key only.
        screen->item("tables")->tap();
        QCOMPARE(fx->store.getData(StorageKeys::tablesOption), QVariant(true));
        // An invalid QVariant means the key was never written, which is stricter than finding
        // false there.
        QVERIFY(!fx->store.getData(StorageKeys::charity).isValid());

        // The full-pay layout shows on the sales screen without a restart.
        auto *body = home()->homeBody();
        // The ratio of the two panes is compared, so the test doesn't depend on the window's size.
        // With panes of 300 and 900 it would start at 0.33 and have to pass 0.67. The cast
        // matters: dividing the integer widths would give 0, and then nearly any layout would
        // pass.
        const double before = double(body->invoicePanel()->width()) / body->productsPane()->width();
        screen->item("fullPayMode")->tap();
        QVERIFY(drawer()->changeScreen(DrawerCubit::homeBodyScreen, 0));
        QTRY_VERIFY(double(body->invoicePanel()->width()) / body->productsPane()->width() > before * 2);

        // The language tile turns the screen Arabic, right to left.
        QVERIFY(drawer()->changeScreen(DrawerCubit::appSettingsScreen, MyDrawer::appSettings));
        screen->item("appLanguage")->tap();
        QTRY_COMPARE(fx->session.language, QStringLiteral("ar"));
        QTRY_COMPARE(screen->layoutDirection(), Qt::RightToLeft);
    }

    // After a switch to Arabic the open screens read Arabic: the expense's
    // payment methods take their Arabic names, and the paper sizes keep
    // "58 mm" in reading order (number first) in the right-to-left window.
    void screensFollowASwitchToArabic()
    {
        openHome();
        QVERIFY(drawer()->changeScreen(DrawerCubit::addExpensesScreen, MyDrawer::addExpenses));
        auto *expenses = qobject_cast<expenses::AddExpenses *>(home()->currentBody());
        QVERIFY(expenses);
        // The first method shown in the row's choice box (the rows come with the suppliers).
        const auto firstMethod = [expenses] {
            // Looks the box up again on each call, so it also works if the rows are built anew.
            // Until the box exists and has entries the answer is an empty string, which lets the
            // QTRY checks below keep trying instead of following a null pointer.
            auto *box = expenses->payments()->findChild<PayDropdown *>(QStringLiteral("expenseMethod0"));
            return box && !box->isEmpty() ? box->combo()->itemText(0) : QString();
        };
        QTRY_COMPARE(firstMethod(), QStringLiteral("Cash"));
        BlocProvider::of<LanguageCubit>(fx->navigator())->changeLanguage();
        QTRY_COMPARE(fx->session.language, QStringLiteral("ar"));
        QTRY_COMPARE(firstMethod(), QString::fromUtf8("نقدي"));

        QVERIFY(drawer()->changeScreen(DrawerCubit::invoiceSettingsScreen, 5));
        QComboBox *paper = home()->currentBody()->findChild<PaperSizeSwitch *>()->findChild<QComboBox *>();
        QVERIFY(paper);
        QCOMPARE(paper->layoutDirection(), Qt::RightToLeft);
        // The order of characters in the string doesn't tell how they are drawn. In a
        // right-to-left paragraph a bare "58 mm" comes out as "mm 58", so the text is laid out
        // here with that direction forced and the drawn positions are compared. The width of 1000
        // keeps it on one line.
        for (int i = 0; i < 2; ++i) {
            const QString text = paper->itemText(i);
            QTextLayout layout(text, paper->font());
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(1000);
            layout.endLayout();
            // As drawn: the number stands to the left of "mm".
            int digit = 0;
            // Skips whatever stands before the first digit, such as an invisible direction mark,
            // so that the position measured is that of the number.
            while (digit < text.size() && !text[digit].isDigit())
                ++digit;
            QVERIFY2(line.cursorToX(digit) < line.cursorToX(text.indexOf(QLatin1Char('m'))), qPrintable(text));
        }
    }

    void invoiceSettingsWaitForSave()
    {
        openHome();
        QVERIFY(drawer()->changeScreen(DrawerCubit::invoiceSettingsScreen, 5));
        auto *screen = qobject_cast<InvoiceSettingsScreen *>(home()->currentBody());
        QVERIFY(screen);
        QCOMPARE(screen->items().size(), 14);
        // The value before the tap is kept for comparison, because the store may hold nothing yet;
        // Cancel must leave exactly this, even if it is an invalid QVariant.
        const QVariant stored = fx->store.getData(StorageKeys::invoiceSettings);
        const bool was = drawer()->invoiceSettings()[4];
        screen->items()[4]->tap();
        QCOMPARE(screen->items()[4]->toggle()->isChecked(), !was);
        // Cancel stores nothing; the flip stays in the holder.
        screen->frame()->cancelButton()->tap();
        QCOMPARE(fx->store.getData(StorageKeys::invoiceSettings), stored);
        QCOMPARE(drawer()->screenIndex(), int(DrawerCubit::homeBodyScreen));
        QVERIFY(drawer()->changeScreen(DrawerCubit::invoiceSettingsScreen, 5));
        QCOMPARE(screen->items()[4]->toggle()->isChecked(), !was);
        // Save stores the switches and the copies, and shows the sales body.
        QLineEdit *count = screen->printCountField()->lineEdit();
        // Without clearing, the 3 would join the digits already in the field and give another
        // count.
        count->clear();
        QTest::keyClicks(count, QStringLiteral("3"));
        screen->frame()->saveButton()->tap();
        // Reads through a new repository object, so the values come from what Save wrote and not
        // from the state the drawer cubit holds in memory.
        QCOMPARE(InvoiceRepository(fx->session).getInvoiceSettings()[4], !was);
        QCOMPARE(InvoiceRepository(fx->session).getPrintCount(), qint64(3));
        QTRY_VERIFY(toasted(QStringLiteral("settingsSaved")));
        QCOMPARE(drawer()->screenIndex(), int(DrawerCubit::homeBodyScreen));
    }

    void switchesStartFromTheStore()
    {
        // An empty store: sounds on, the rest off, 58 mm, one copy.
        {
            // The block ends this cubit before the second one is made, so what the second one
            // knows can only have come through the store.
            DrawerCubit fresh{fx->session};
            fresh.init();
            QVERIFY(fresh.soundsSwitch());
            QVERIFY(!fresh.fillPayMode() && !fresh.customerPOVSwitch() && !fresh.geideaOptionSwitch()
                    && !fresh.openDrawerSwitch() && !fresh.tablesSwitch() && !fresh.charitySwitch());
            QCOMPARE(fresh.paperSize(), PaperSize::mm58);
            QCOMPARE(fresh.printCountText(), QStringLiteral("1"));
            QCOMPARE(fresh.invoiceSettings(), QList<bool>(14, false));
            // A paper size is stored at once; an unknown label keeps it.
            fresh.changePaperSize(QStringLiteral("A4"));
            // The size is stored as a number, not as its label: A4 is 0. Changing these numbers
            // would change the meaning of values already stored.
            QCOMPARE(fx->store.getData(QStringLiteral("paper_size")), QVariant(qint64(0)));
            fresh.changePaperSize(QStringLiteral("Letter"));
            QCOMPARE(fresh.paperSize(), PaperSize::a4);
        }
        QVERIFY(fx->store.saveData(StorageKeys::tablesOption, true));
        QVERIFY(fx->store.saveData(StorageKeys::sounds, false));
        // init() is not called on this cubit, unlike the one above: the stored switches must be
        // right as soon as it is constructed. The A4 size was stored by the first cubit.
        DrawerCubit stored{fx->session};
        QVERIFY(stored.tablesSwitch() && !stored.soundsSwitch() && !stored.charitySwitch());
        QCOMPARE(stored.paperSize(), PaperSize::a4);
    }

    void printCountText_data()
    {
        QTest::addColumn<QString>("text");
        // Text that is not a whole number of at least 1 falls back to one copy. "2.5" is therefore
        // 1 and is not rounded or cut to 2.
        QTest::addColumn<qint64>("copies");
        QTest::newRow("whole") << "3" << qint64(3);
        QTest::newRow("empty") << "" << qint64(1);
        QTest::newRow("fraction") << "2.5" << qint64(1);
        QTest::newRow("none") << "0" << qint64(1); // zero copies would report a print that never was
    }
    void printCountText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, copies);
        QCOMPARE(DrawerCubit::printCountOf(text), copies);
    }

    void closingTheShiftGuardsQueuedSales()
    {
        openHome();
        QVERIFY(HomeScreen::userHasShift(fx->session));
        drawer()->todaysSales();
        TodaysSales *report = nullptr;
        // The assignment inside the check is run again on each try, so the pointer is set once the
        // dialog appears. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((report = visible<TodaysSales>()));
        // The shift's report arrives: opening cash, two methods, sales, cash in the box.
        QTRY_COMPARE_WITH_TIMEOUT(report->rows().size(), 5, 15000);
        QCOMPARE(report->rows().first().second, QStringLiteral("500.00 SAR"));
        QCOMPARE(report->rows()[2].second, QStringLiteral("175.50 SAR"));
        QCOMPARE(report->rows().last().second, QStringLiteral("720.00 SAR"));

        // Two sales of this store wait in the queue: the count is asked about.
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(911)));
        QVERIFY(InvoiceRepository(fx->session).saveInvoices(queue_test::sale(912)));
        drawer()->setCloseCashText(QStringLiteral("150"));
        // The future is kept and not awaited yet: it can't finish before the question is answered,
        // and the answer is given further down in this same function.
        auto refused = drawer()->closeShift(context());
        AppText *question = nullptr;
        QTRY_VERIFY((question = queuedQuestion()));
        // The space after the digit matters: "2" alone would also match a count of 20 or 21.
        QVERIFY(question->displayedText().startsWith(QStringLiteral("2 ")));
        // Closing the question without an answer counts as no: the future gives false, no request
        // goes out and the shift stays open.
        DialogFrame::of(question)->close();
        QVERIFY(!await(refused));
        QVERIFY(fx->server().requestsTo(QStringLiteral("/app/close-shift")).isEmpty());
        QVERIFY(HomeScreen::userHasShift(fx->session));

        // Confirmed: the shift closes, the stored user has none, the dialogs close.
        auto closed = drawer()->closeShift(context());
        QTRY_VERIFY((question = queuedQuestion()));
        AppAlertDialog *owner = nullptr;
        // Climbs from the text through its parents to the dialog that holds it, so the button
        // tapped belongs to this question and not to the sales report, which is open as well.
        for (QWidget *w = question; w && !owner; w = w->parentWidget())
            owner = qobject_cast<AppAlertDialog *>(w);
        QVERIFY(owner && owner->confirmButton());
        owner->confirmButton()->tap();
        QVERIFY(await(closed));
        // Exactly one request after two attempts, so the refused attempt sent nothing, not even
        // late.
        QCOMPARE(fx->server().requestsTo(QStringLiteral("/app/close-shift")).size(), 1);
        // The shift must be gone both for the running session and for the user read back from the
        // store; otherwise a restart would bring the closed shift back.
        QVERIFY(!HomeScreen::userHasShift(fx->session));
        QVERIFY(!UserRepository(fx->session.store()).getUser()->user->shiftId);
        QTRY_VERIFY(!visible<TodaysSales>());
        // The queued sales are still there to upload.
        QCOMPARE(InvoiceRepository(fx->session).queuedForSignedInStore(), qsizetype(2));
    }

    void closeRefusesBadCash_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "closeBoxEmpty";
        QTest::newRow("a lone point") << "." << "closeBoxInvalid";
        QTest::newRow("negative") << "-5" << "closeBoxInvalid";
    }
    void closeRefusesBadCash()
    {
        QFETCH(QString, cash);
        QFETCH(QString, message);
        openHome();
        drawer()->setCloseCashText(cash);
        // Awaited directly, unlike in the test of the queued sales: with an empty queue there is
        // no question that would hold up the answer.
        QVERIFY(!await(drawer()->closeShift(context())));
        QTRY_VERIFY(toasted(message));
        QVERIFY(fx->server().requestsTo(QStringLiteral("/app/close-shift")).isEmpty());
    }

    void invoiceListsPageSearchAndReprint()
    {
        openHome();
        // 25 queued sales shown offline: 10 rows, then 10 more at each end reached.
        QList<Invoice> sales;
        for (int i = 0; i < 25; ++i)
            sales << queue_test::sale(700 + i);
        // Goes offline only after openHome(), because signing in and loading the start-up data
        // need the server.
        fx->setOnline(false);
        InvoiceScreen list(fx->session, sales, false, context());
        InvoiceListModel *model = list.model();
        QCOMPARE(model->rowCount(), 10);
        // Each call adds up to 10 rows: 10 + 10 is 20, 20 + 10 would be 30 but stops at the 25
        // sales, and one more call at the end changes nothing.
        for (int expected : {20, 25, 25}) {
            model->fetchMore({});
            QCOMPARE(model->rowCount(), expected);
        }
        // The search filters and ranks; paging stays within the hits.
        list.search(QStringLiteral("0710"));
        QCOMPARE(model->shownCount(), qsizetype(1));
        // With one hit the next page must add nothing. Paging against the full list of 25 would
        // bring rows here that don't match the search.
        model->fetchMore({});
        QCOMPARE(model->rowCount(), 1);

        // Reprint hands the row's sale to the print routing and keeps the cart.
        auto printed = std::make_shared<QList<PrintRequest>>();
        PrintOutlet printing;
        printing.hasSelectedPrinter = [] { return true; };
        printing.printInvoice = [printed](const QWidget *, const PrintRequest &r, const ReceiptData &) {
            *printed << r;
            return QtFuture::makeReadyFuture();
        };
        home()->holders()->printing()->setOutlet(printing);
        // Puts one product in the cart before the reprint, so the count of 1 at the end shows that
        // the saved sale neither replaced the cart nor was added to it.
        await(home()->holders()->invoiceCubit()->selectProduct(
            Product::fromJson(Json{{"id", 7001}, {"en_name", "Tea"}, {"price", 5.0}, {"available_count", 9}})));
        // The search is still on, so row 0 is the hit for 0710 and not the first of the 25 sales.
        // The model is read the same way for the comparison below.
        list.print(0);
        QTRY_COMPARE(printed->size(), 1);
        QVERIFY((*printed)[0].fromSaved);
        QCOMPARE((*printed)[0].invData->invoiceNo, model->rowAt(0).invoiceNo);
        QCOMPARE(home()->holders()->invoiceCubit()->selectedProducts().size(), 1);
    }

    void searchRanking()
    {
        const auto row = [](const char *ar, const char *en, const char *no) {
            CreditInvoice r;
            r.arCustomerName = QString::fromUtf8(ar);
            r.enCustomerName = QString::fromUtf8(en);
            r.invoiceNo = QString::fromUtf8(no);
            return r;
        };
        const QList<CreditInvoice> rows{row("", "Sara Ahmed", "INV-3"), row("", "Ahmed", "INV-1"),
                                        row("", "Omar", "INV-2")};
        // The result holds positions in `rows`, best match first. "Ahmed" at 1 comes before "Sara
        // Ahmed" at 0, where the query is just part of the name, and "Omar" is left out.
        QCOMPARE(InvoiceSearch::rank(rows, QStringLiteral("ahmed")), (QList<qsizetype>{1, 0}));
        // Found whatever the case; ranked by the query as typed.
        QCOMPARE(InvoiceSearch::rank(rows, QStringLiteral("AHMED")).size(), 2);
        QCOMPARE(InvoiceSearch::rank(rows, QStringLiteral("inv-2")), (QList<qsizetype>{2}));
        // An empty query filters nothing and keeps the three rows.
        QCOMPARE(InvoiceSearch::rank(rows, QString()).size(), 3);
        QVERIFY(InvoiceSearch::rank(rows, QStringLiteral("zz")).isEmpty());
    }

    void creditPaymentPaysPartOfAnInvoice()
    {
        openHome();
        InvoiceScreen list(fx->session, {}, true, context());
        await(list.getInvoices());
        QTRY_VERIFY(list.model()->rowCount() > 0);
        const CreditInvoice row = list.model()->rowAt(0);
        const double left = row.wantedAmount->value();
        // The payment of 20 further down must be a part of the invoice, so the test data has to
        // leave more than that to pay.
        QVERIFY(left > 20);

        list.pay(0);
        PayCredit *form = nullptr;
        QTRY_VERIFY((form = visible<PayCredit>()));
        QCOMPARE(form->cashField()->text(), Money::text2(left));
        // More than what is left is refused by the field; a discount above it too.
        QLineEdit *cash = form->cashField()->lineEdit();
        // Selecting first makes the typed digits replace the amount the form filled in, instead of
        // being added to it.
        cash->selectAll();
        QTest::keyClicks(cash, QString::number(left + 1));
        QCOMPARE(pay()->amountTexts().value(0).toDouble() <= left, true);
        QLineEdit *discount = form->discountField()->lineEdit();
        // One more than the invoice, without decimals: for 80 left this types 81. Whatever the
        // field keeps of it, the total must not drop below zero.
        QTest::keyClicks(discount, QString::number(left + 1, 'f', 0));
        QVERIFY(pay()->totalAfterDiscount() >= Money());
        // Clearing the discount brings the whole amount back.
        QTest::keyClick(discount, Qt::Key_Backspace);
        // Each press removes one character, so two presses empty the field only if it holds at
        // most two by now. Test data with a larger amount could need more.
        QTest::keyClick(discount, Qt::Key_Backspace);
        QCOMPARE(pay()->totalAfterDiscount().toDouble(), left);

        // Part of it: 20.00.
        cash->selectAll();
        QTest::keyClicks(cash, QStringLiteral("20"));
        QCOMPARE(pay()->amountTexts().value(0), QStringLiteral("20"));
        form->finish();
        form->finish(); // a second tap while the first is on its way sends nothing more
        QTRY_VERIFY_WITH_TIMEOUT(!visible<PayCredit>(), 15000);
        const auto posts = fx->server().requestsTo(InvoiceRepository::payCreditPath);
        // Both calls of finish() have had their chance by now, as the form has closed, so a single
        // request shows that the second one was held back.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json["amount"].get<double>(), 20.0);
        QVERIFY(posts[0].json["invoice_id"] == Json(*row.id));
        // The list reloads with what is left.
        QTRY_VERIFY_WITH_TIMEOUT(Money::of(list.model()->fullList().value(0).wantedAmount->value()) == Money::of(left - 20)
                                     || list.model()->fullList().value(0).id != row.id,
                                 15000);
    }
};

// Supplies a main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestBackOfficeScreens)
#include "tst_back_office_screens.moc"
