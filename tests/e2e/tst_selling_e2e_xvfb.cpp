#include "awaiting.h"
#include "pos_session.h"

#include <QRadioButton>

#include "core/cubit/language/language_cubit.h"
#include "core/repository/settings_repository.h"
#include "core/utils/multi_window_service.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/body/invoice/invoice_numbers_item.h"
#include "ui/screens/home/body/invoice/pop_ups/options_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/price_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/radio_group.h"
#include "ui/screens/home/body/invoice/total.h"
#include "ui/screens/home/body/products/products_item.h"
#include "ui/widgets/form_field.h"

// The cashier's road in the real window on a real X server, against the
// local back office over TLS: sign in through the form, open the shift,
// sell by every input road, and the customer display (a second process)
// receives the cart.
class TestSellingE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;

    InvoiceCubit *cart() const { return s->cart(); }
    HomeScreen *home() const { return s->home(); }
    Products *pane() const { return s->pane(); }
    invoice_panel::Invoice *panel() const { return s->panel(); }
    double itemsInCart() const { return s->itemsInCart(); }
    template <typename T>
    T *openDialog() const { return s->openDialog<T>(); }
    bool toastShown(const QString &key) const { return s->toastShown(key); }
    void nothingClipped() { s->nothingClipped(); }
    void saveShot(const QString &name) { s->saveShot(name); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString exe = qEnvironmentVariable("ZORVI_POS_EXE");
        QVERIFY2(QFileInfo(exe).isExecutable(), "ZORVI_POS_EXE must name the program");
        MultiWindowService::setProgram(exe);
    }
    void init()
    {
        s = std::make_unique<PosSession>();
        // The demo cashier arrives without an open shift.
        s->fx->server().data("users")[0]["shift_id"] = nullptr;
    }
    void cleanup()
    {
        if (CustomerWindow *w = MultiWindowService::customerWindow())
            w->close();
        s.reset();
    }

    // Both languages at the smallest size: the right-to-left window sells by
    // the same roads.
    void sellByEveryRoad_data()
    {
        bothLanguages();
    }
    void sellByEveryRoad()
    {
        QFETCH(QString, language);
        const bool arabic = language == QLatin1String("ar");
        s->start("/LoginScreen", language, QSize(1100, 600));
        s->signIn(true);
        // The customer display, turned on in the settings, opens at once.
        s->setSwitch(QStringLiteral("customerPOV"), true);
        QVERIFY(waitUntil([&] { return MultiWindowService::hasDisplayWindow(); },
                          "MultiWindowService::hasDisplayWindow()"));
        QApplication::setActiveWindow(s->fx->app->window());

        // By a tap on a tile of the grid: the first tile shown, Green Tea
        // Economy (pinned products lead).
        using Col = invoice_panel::CartModel::Column;
        ProductsItem *grid = pane()->grid();
        QVERIFY(waitUntil([&] { return grid->model()->rowCount() > 0; }, "grid->model()->rowCount() > 0"));
        const QString firstTile = grid->model()->index(0, 0).data().toString();
        QCOMPARE(firstTile, arabic ? QStringLiteral("شاي أخضر اقتصادي") : QStringLiteral("Green Tea Economy"));
        ACT(s->clickItem(firstTile));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        QCOMPARE(s->newestLine(Col::NameColumn), firstTile);
        QCOMPARE(s->newestLine(Col::BarcodeColumn), QStringLiteral("6280000010054"));

        // By search (Latin letters on an Arabic screen too): the hit, shown
        // in the window's language, is among the first tiles (pinned
        // products stay at the head).
        ACT(s->fill(s->tr("search"), QStringLiteral("Fresh Tomatoes")));
        ACT(s->clickItem(arabic ? QStringLiteral("طماطم طازجة") : QStringLiteral("Fresh Tomatoes")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 2; }, "s->shownLineCount() == 2"));
        QCOMPARE(s->newestLine(Col::BarcodeColumn), QStringLiteral("20001"));
        ACT(s->fill(s->tr("search"), QString()));

        // By a keyboard-wedge burst, the search field still holding the keyboard.
        ACT(s->scan("6280000010023"));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 3; }, "s->shownLineCount() == 3"));

        const qsizetype lines = s->shownLineCount();

        // A product with options: the pop-up asks, the cashier picks the third size.
        ACT(s->scan("6280000011778"));
        OptionsPopUp *options = nullptr;
        QVERIFY(waitUntil([&] { return (options = openDialog<OptionsPopUp>()); },
                          "(options = openDialog<OptionsPopUp>())"));
        auto *sizes = options->findChild<RadioGroup *>();
        QVERIFY(sizes);
        ACT(s->click(sizes->tiles()[2]->text(), QAccessible::RadioButton));
        ACT(s->click(s->tr("add_options"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == lines + 1; }, "s->shownLineCount() == lines + 1"));

        // An unknown code adds nothing and says so.
        ACT(s->scan("9999999999999"));
        QVERIFY(waitUntil([&] { return toastShown(QStringLiteral("noProductsFound")); },
                          "toastShown(QStringLiteral(\"noProductsFound\"))"));
        QCOMPARE(s->shownLineCount(), lines + 1);

        // A weighing-scale price label: prefix 27, item 20001, 9.75 riyals, check
        // digit. The tomatoes already in the cart cost 6.50, so this is a line of its own.
        ACT(s->scan(QStringLiteral("27200010009757")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == lines + 2; }, "s->shownLineCount() == lines + 2"));
        QCOMPARE(s->newestLine(Col::BarcodeColumn), QStringLiteral("20001"));
        QCOMPARE(s->newestLine(Col::PriceColumn).toDouble(), 9.75);

        // A product sold at a price the cashier types: the price pop-up asks
        // with the keyboard on its field.
        ACT(s->scan(QStringLiteral("6280000011990")));
        QVERIFY(waitUntil([&] { return openDialog<PricePopUp>(); }, "openDialog<PricePopUp>()"));
        QVERIFY(waitUntil([&] { return s->focused() && openDialog<PricePopUp>()->isAncestorOf(s->focused()); },
                          "s->focused() && openDialog<PricePopUp>()->isAncestorOf(s->focused())"));
        ACT(s->type(QStringLiteral("12.5")));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == lines + 3; }, "s->shownLineCount() == lines + 3"));
        QCOMPARE(s->newestLine(Col::BarcodeColumn), QStringLiteral("6280000011990"));
        QCOMPARE(s->newestLine(Col::PriceColumn).toDouble(), 12.5);

        // The scanner keeps working with the network gone: the catalogue is local.
        s->fx->setOnline(false);
        const double before = itemsInCart();
        ACT(s->scan(QStringLiteral("6280000010023")));
        QVERIFY(waitUntil([&] { return itemsInCart() == before + 1; }, "itemsInCart() == before + 1"));
        s->fx->setOnline(true);

        // Counts and prices typed into the cart's row under the cashier's
        // rights (this cashier may change prices).
        // The newest row: Open Service.
        const QString name = s->newestLine(Col::NameColumn);
        QCOMPARE(name, arabic ? QStringLiteral("خدمة متنوعة") : QStringLiteral("Open Service"));
        ACT(s->clickCell(name, invoice_panel::CartModel::CountColumn));
        ACT(s->type(QStringLiteral("3")));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return s->newestLine(Col::CountColumn).toDouble() == 3.0; },
                          "s->newestLine(Col::CountColumn).toDouble() == 3.0"));
        ACT(s->clickCell(name, invoice_panel::CartModel::PriceColumn));
        ACT(s->type(QStringLiteral("20")));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return s->newestLine(Col::PriceColumn).toDouble() == 20.0; },
                          "s->newestLine(Col::PriceColumn).toDouble() == 20.0"));
        QCOMPARE(s->newestLine(Col::BarcodeColumn), QStringLiteral("6280000011990"));

        // The panel shows what the price tags make of the cart: the first
        // tile (Green Tea Economy, 10.00 with 15 % in it), Fresh Tomatoes
        // 6.50 and by the scale's label 9.75 (15 % in them), two Orange
        // Juice Medium at 4.17, the Large Arabic Coffee at 12.00 + 3.50
        // (15 % in it), and three Open Service at 20.00 + 15 %.
        reckoner::Cart expected;
        expected.add(QStringLiteral("6280000010054"))
            .add(QStringLiteral("20001"))
            .add(QStringLiteral("6280000010023"), 2)
            .add(QStringLiteral("6280000011778"), 1, 1550)
            .add(QStringLiteral("20001"), 1, 975)
            .add(QStringLiteral("6280000011990"), 3, 2000);
        QCOMPARE(expected.total(), 11909);
        QVERIFY(waitUntil([&] { return s->shownSummary() == (QStringList{"103.27", "0.00", "15.82", "119.09"}); },
                          "s->shownSummary() == (QStringList{\"103.27\", \"0.00\", \"15.82\", \"119.09\"})"));
        QCOMPARE(s->shownSummary(), PosSession::summaryOf(expected.figures()));

        // The display process took the cart as it stands.
        QCOMPARE(await(MultiWindowService::emitModel(cart()->customerDisplayModel())),
                 MultiWindowService::successReply);
        // The light theme at the smallest size.
        ACT(s->click(s->tr("switchTheme")));
        QVERIFY(waitUntil([&] { return s->shownBackground() == PosSession::lightBackground; },
                          "s->shownBackground() == PosSession::lightBackground"));
        nothingClipped();
        saveShot(QStringLiteral("selling-%1-light-1100x600").arg(language));

        // The other language, dark, full HD: the same cart, the other way round.
        ACT(s->click(s->tr("switchLanguage")));
        QVERIFY(waitUntil([&] { return QApplication::layoutDirection() == (arabic ? Qt::LeftToRight : Qt::RightToLeft); },
                          "QApplication::layoutDirection() == (arabic ? Qt::LeftToRight : Qt::RightToLeft)"));
        ACT(s->click(s->tr("switchTheme")));
        QVERIFY(waitUntil([&] { return s->shownBackground() == PosSession::darkBackground; },
                          "s->shownBackground() == PosSession::darkBackground"));
        s->fx->app->window()->resize(1920, 1080);
        nothingClipped();
        saveShot(QStringLiteral("selling-%1-dark-1920x1080").arg(arabic ? "en" : "ar"));
    }
};

QTEST_MAIN(TestSellingE2E)
#include "tst_selling_e2e_xvfb.moc"
