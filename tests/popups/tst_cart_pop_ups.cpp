/*
 * Drives the pop-ups of the invoice cart with real mouse and key events and checks what they hand
 * back. A test builds a Home window, starts an action that returns a future, finds the open pop-up
 * by its content type, works its controls, and then awaits the future to compare the result or the
 * cart's lines. The session is made anew for each test and has to outlive the Home that refers to
 * it. The tailoring tests use the session of a RepositoryFixture instead, which is started before
 * the window is built and stopped at the end. Pop-ups may open, load and close over several event
 * loop turns, so many checks are retried until they hold.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "screen_look.h"
#include "../repository/repository_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/unit_cubit.h"
#include "core/session/session.h"
#include "core/utils/multi_window_service.h"
#include "test_support.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"
#include "ui/screens/home/body/invoice/pop_ups/checkbox_group.h"
#include "core/cubit/home/invoice/sizes_cubit.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/customer_sizes.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/parts_step.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/size_chart.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/size_field.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_and_parts.h"
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/sizes_step.h"
#include "ui/screens/home/body/invoice/pop_ups/options_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/price_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/product_info_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/radio_group.h"
#include "ui/screens/home/body/invoice/pop_ups/segment.h"
#include "ui/screens/home/body/invoice/pop_ups/unit_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/unit_row.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/floating_bar.h"
#include "ui/widgets/form_field.h"

namespace {

// Takes the English text before the Arabic one. The price is a surcharge: the tests expect it on
// top of the product's own price, and a 0 is shown as "Free".
SupOptions choice(const QString &en, const QString &ar, std::optional<double> price)
{
    SupOptions o;
    o.arText = ar;
    o.enText = en;
    o.price = price;
    o.priceType = QStringLiteral("+");
    return o;
}

// The kind decides which control the pop-up builds: radio gives a RadioGroup, checkBox a
// CheckboxGroup and text a form field, which needs no choices.
Extras groupOf(const QString &id, const QString &en, const QString &ar, Options kind, const QList<SupOptions> &choices)
{
    Extras e;
    e.id = id;
    e.enText = en;
    e.arText = ar;
    e.options = kind;
    e.supOptions = choices;
    return e;
}

// Price 10: size S (free) or L (+3), extras cheese (+1.5) and sauce (+2), a note.
Product burger()
{
    Product p;
    p.id = 1;
    p.enName = QStringLiteral("Burger");
    p.arName = QStringLiteral("برجر");
    p.oPrice = 10;
    p.availableCount = 50;
    // The tests address groups and choices by position, so the order is part of the fixture: group
    // 0 is the size, 1 the extras, 2 the note. Family, the third size, adds 6.50.
    p.extras = {groupOf("size", "Size", "الحجم", Options::radio,
                        {choice("Small", "صغير", 0), choice("Large", "كبير", 3), choice("Family", "عائلي", 6.5)}),
                groupOf("extra", "Extras", "إضافات", Options::checkBox,
                        {choice("Cheese", "جبن", 1.5), choice("Sauce", "صوص", 2)}),
                groupOf("note", "Note", "ملاحظة", Options::text, {})};
    return p;
}

// Makes one selling unit of the same water; id, price, barcode and unit name tell the units apart.
// A price of 0 makes a product that sends the cart to the price pop-up.
Product unitOf(qint64 id, double price, const QString &barcode, const QString &en, const QString &ar)
{
    Product p;
    p.id = id;
    p.enName = QStringLiteral("Water");
    p.arName = QStringLiteral("مياه");
    p.oPrice = price;
    p.availableCount = 500;
    p.barcode = barcode;
    p.enUnitName = en;
    p.unitName = ar;
    return p;
}

// Arabic in the dark theme, English in the light one.
void useLanguage(Session &session, const QString &language)
{
    useLook(session, language, language == QLatin1String("ar"));
}

// The home screen's holders in a window of the smallest supported size.
struct Home
{
    // Held by reference, so the session must outlive this struct. It also has to stay declared
    // before the provider: members are initialised in the order of declaration, and the provider's
    // initialiser reads it.
    Session &session;
    HomeBlocProvider provider{session, false};
    explicit Home(Session &own) : session(own)
    {
        // ScreenUtil and the widget are given the same size; change both together.
        ScreenUtil::setWindowSize(QSizeF(1100, 600));
        provider.resize(1100, 600);
        QPalette palette = provider.palette();
        // The window colour is painted only because autoFillBackground is switched on below;
        // together they give grabbed pictures the theme's background.
        palette.setColor(QPalette::Window, AppTheme::current().scaffoldBackgroundColor);
        provider.setPalette(palette);
        provider.setAutoFillBackground(true);
        provider.show();
    }
    // The open pop-up content of that type (not one that is closing).
    template <typename T>
    T *open() const
    {
        // A closing frame can still be among the children, so it is skipped. Without that, a test
        // that opens the same kind of pop-up twice could get the old one back. Widgets outside a
        // DialogFrame are passed over too.
        for (T *w : provider.findChildren<T *>()) {
            DialogFrame *frame = DialogFrame::of(w);
            if (frame && !frame->isClosing())
                return w;
        }
        // Nothing open gives null, which lets callers use the call as a condition and retry it
        // until the pop-up appears.
        return nullptr;
    }
    // Frames on their way out do not count, so this turns false as soon as the last one starts to
    // close.
    bool anyOpen() const
    {
        for (DialogFrame *frame : provider.findChildren<DialogFrame *>())
            if (!frame->isClosing())
                return true;
        return false;
    }
    bool toastShown(const QString &key) const
    {
        // Compares the translated text, so callers pass the translation key and the check works in
        // both languages.
        const QString text = AppLocalizations::of(&provider)->translate(key);
        for (const FloatingBar *bar : provider.findChildren<FloatingBar *>())
            if (bar->text() == text)
                return true;
        return false;
    }
    void confirm() const
    {
        AppAlertDialog *dialog = open<AppAlertDialog>();
        // A failed QVERIFY returns from this helper alone: the failure is recorded, but the
        // calling test runs on.
        QVERIFY(dialog && dialog->confirmButton());
        QTest::mouseClick(dialog->confirmButton()->box(), Qt::LeftButton);
    }
    void screenshot(const QString &name)
    {
        // Pictures are taken only when the variable names a folder; otherwise the method returns
        // before it waits for anything.
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        // Let every card finish sliding in.
        QVERIFY(open<DialogFrame>());
        // A grab during the slide would catch a card halfway, so each open frame is retried until
        // its card sits at its final geometry.
        for (DialogFrame *frame : provider.findChildren<DialogFrame *>())
            if (!frame->isClosing())
                QTRY_COMPARE(frame->card()->geometry(), frame->cardGeometry());
        QDir().mkpath(QString::fromLocal8Bit(dir));
        // The language goes into the file name, so the English and Arabic rows of one test do not
        // overwrite each other: popup-unit-en.png and popup-unit-ar.png.
        QVERIFY(provider.grab().save(QString::fromLocal8Bit(dir) + "/" + name + "-" + session.language + ".png"));
    }
};

// Awaits with the longer limit used for pop-up results. Taking the future by value is fine, since
// copies of a QFuture share one state.
template <typename T>
T resultOf(QFuture<T> future)
{
    return await(future, 10000);
}

} // namespace

class TestCartPopUps : public QObject
{
    Q_OBJECT
    QTemporaryDir _data;
    // Optional, so that init and cleanup decide when it is built and destroyed instead of the test
    // object's own lifetime.
    std::optional<Session> session; // each test's own

private Q_SLOTS:
    void initTestCase()
    {
        // Runs before the first init, so the sessions made there already find the temporary
        // folder, which goes away with the test object.
        useFreshDataDir(_data.path());
        MultiWindowService::setDisplayChannel({});
    }
    void init()
    {
        // English is the starting point for each test; the Arabic rows switch language again
        // before they build their Home.
        session.emplace();
        useLanguage(*session, QStringLiteral("en"));
    }
    void cleanup()
    {
        // Objects waiting in deleteLater are destroyed here, while the session they may refer to
        // still exists. Resetting the session first could leave them with a dangling reference.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session.reset();
    }

    void optionsPopUpReturnsTheConfiguredProduct_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void optionsPopUpReturnsTheConfiguredProduct()
    {
        QFETCH(QString, language);
        useLanguage(*session, language);
        Home home(*session);
        const Product product = burger();
        QFuture<std::optional<Product>> future = chooseOptions(*session, &home.provider, product);
        // There is no retry here: the pop-up has to be open by the time chooseOptions returns.
        OptionsPopUp *popUp = home.open<OptionsPopUp>();
        QVERIFY(popUp);
        auto *radio = popUp->findChild<RadioGroup *>();
        auto *boxes = popUp->findChild<CheckboxGroup *>();
        QVERIFY(radio && boxes);
        // The first size is chosen from the start; a price of 0 reads "Free".
        QVERIFY(radio->tiles()[0]->isChecked());
        QVERIFY(radio->tiles()[0]->text().endsWith(AppLocalizations::of(popUp)->translate("Free")));
        QVERIFY(radio->tiles()[1]->text().endsWith(QStringLiteral("3.0")));
        QCOMPARE(popUp->priceText(), QStringLiteral("10.00"));
        // The title ends with the product's name in the session's language.
        QVERIFY(home.open<AppAlertDialog>()->titleText()->displayedText().endsWith(language == "en" ? "Burger" : "برجر"));

        // Large adds 3 to the base price of 10.
        QTest::keyClick(radio->tiles()[1], Qt::Key_Space);
        QCOMPARE(popUp->priceText(), QStringLiteral("13.00"));
        // Both extras add up: 13 + 1.50 + 2 = 16.50. Unticking the sauce then takes its 2 off
        // again.
        QTest::keyClick(boxes->tiles()[0], Qt::Key_Space);
        QTest::keyClick(boxes->tiles()[1], Qt::Key_Space);
        QCOMPARE(popUp->priceText(), QStringLiteral("16.50"));
        QTest::keyClick(boxes->tiles()[1], Qt::Key_Space); // unticked again
        QCOMPARE(popUp->priceText(), QStringLiteral("14.50"));
        // The inputs follow the order of the groups, so index 2 is the note. value() gives null
        // for a missing index and the cast passes null on, so a missing field fails the next check
        // instead of crashing.
        auto *note = qobject_cast<AppFormField *>(popUp->inputs().value(2));
        QVERIFY(note);
        QTest::keyClicks(note->lineEdit(), QStringLiteral("no ice"));
        QCOMPARE(popUp->priceText(), QStringLiteral("14.50"));
        home.screenshot(QStringLiteral("popup-options"));

        home.confirm();
        const std::optional<Product> chosen = resultOf(future);
        QVERIFY(chosen);
        // The total, surcharges included, comes back as customPrice: 10 + 3 + 1.50.
        QCOMPARE(chosen->customPrice, std::optional<double>(14.5));
        // The three groups remain, each cut down to what was chosen: one size, one extra, and the
        // typed note.
        QCOMPARE(chosen->extras.size(), 3);
        QCOMPARE(chosen->extras[0].supOptions, QList<SupOptions>{product.extras[0].supOptions[1]});
        QCOMPARE(chosen->extras[1].supOptions, QList<SupOptions>{product.extras[1].supOptions[0]});
        // The note has no choices of its own, so its text returns as a single choice, in arText
        // even when the session is English.
        QCOMPARE(chosen->extras[2].supOptions.value(0).arText, std::optional<QString>("no ice"));
        // Retried, because the result may arrive before the frame has started to close.
        QTRY_VERIFY(!home.anyOpen());
    }

    // A tile takes a click anywhere on it, as a person clicks it (its middle),
    // in both directions: a click that landed beside the tile's text chose nothing.
    void optionTilesTakeAClickAnywhere_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void optionTilesTakeAClickAnywhere()
    {
        QFETCH(QString, language);
        useLanguage(*session, language);
        Home home(*session);
        QFuture<std::optional<Product>> future = chooseOptions(*session, &home.provider, burger());
        OptionsPopUp *popUp = home.open<OptionsPopUp>();
        QVERIFY(popUp);
        auto *radio = popUp->findChild<RadioGroup *>();
        auto *boxes = popUp->findChild<CheckboxGroup *>();
        // The middle of a tile means something only once the tile is laid out and shown, so the
        // clicks wait for that.
        QTRY_VERIFY(radio->tiles()[2]->isVisible() && boxes->tiles()[1]->isVisible());
        QTest::mouseClick(radio->tiles()[2], Qt::LeftButton, {}, radio->tiles()[2]->rect().center());
        QVERIFY(radio->tiles()[2]->isChecked());
        QTest::mouseClick(boxes->tiles()[1], Qt::LeftButton, {}, boxes->tiles()[1]->rect().center());
        QVERIFY(boxes->tiles()[1]->isChecked());
        QCOMPARE(popUp->priceText(), QStringLiteral("18.50")); // 10 + 6.50 + 2
        // Escape discards the choices just made, so the future ends without a product.
        QTest::keyClick(home.open<DialogFrame>(), Qt::Key_Escape);
        QCOMPARE(resultOf(future), std::nullopt);
    }

    void dismissedOptionsPopUpReturnsWhatItWasGiven()
    {
        Home home(*session);
        const Product product = burger();
        // A new selection: nothing.
        QFuture<std::optional<Product>> fresh = chooseOptions(*session, &home.provider, product);
        QVERIFY(home.open<OptionsPopUp>());
        QTest::keyClick(home.open<DialogFrame>(), Qt::Key_Escape);
        QCOMPARE(resultOf(fresh), std::nullopt);

        // An edited line: its own choices ticked, its own price, and itself back.
        Product line = product.copyWith(ProductChanges{.customPrice = 15.0});
        // Large (+3) and Sauce (+2) on the base of 10 agree with the custom price of 15 given to
        // the line.
        line.extras[0].supOptions = {product.extras[0].supOptions[1]};
        line.extras[1].supOptions = {product.extras[1].supOptions[1]};
        QFuture<std::optional<Product>> edit = chooseOptions(*session, &home.provider, product, line);
        OptionsPopUp *popUp = home.open<OptionsPopUp>();
        QVERIFY(popUp);
        // The second tile being checked shows that the line's own size replaced the first-size
        // default of a new selection.
        QVERIFY(popUp->findChild<RadioGroup *>()->tiles()[1]->isChecked());
        QVERIFY(popUp->findChild<CheckboxGroup *>()->tiles()[1]->isChecked());
        QVERIFY(!popUp->findChild<CheckboxGroup *>()->tiles()[0]->isChecked());
        QCOMPARE(popUp->priceText(), QStringLiteral("15.00"));
        QTest::keyClick(home.open<DialogFrame>(), Qt::Key_Escape);
        // An edit differs from a new selection here: Escape gives the line back instead of
        // nullopt, so the caller keeps what it had.
        const std::optional<Product> back = resultOf(edit);
        QVERIFY(back);
        QCOMPARE(back->customPrice, std::optional<double>(15.0));
    }

    void pricePopUp_data()
    {
        // The refusal column holds the translation key of the expected message, and the price is
        // compared only when that column is empty.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");   // what the field keeps
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<double>("price");
        QTest::newRow("empty") << "" << "" << "emptyPrice" << 0.0;
        QTest::newRow("text") << "abc" << "" << "emptyPrice" << 0.0;
        QTest::newRow("zero") << "0.00" << "0.00" << "zeroPrice" << 0.0;
        // Above zero as a number, yet 0.00 at two decimals, so it is refused like a zero.
        QTest::newRow("below a halala") << "0.004" << "0.004" << "zeroPrice" << 0.0;
        QTest::newRow("the minus never gets in") << "-7" << "7" << "" << 7.0;
        // Just the second point is dropped; the digit after it stays, so 12.5.3 is read as 12.53.
        QTest::newRow("one point only") << "12.5.3" << "12.53" << "" << 12.53;
        QTest::newRow("price") << "12.5" << "12.5" << "" << 12.5;
    }
    void pricePopUp()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QFETCH(double, price);
        Home home(*session);
        QFuture<std::optional<double>> future = addPrice(&home.provider);
        PricePopUp *popUp = home.open<PricePopUp>();
        QVERIFY(popUp);
        QLineEdit *edit = popUp->field()->lineEdit();
        // The characters arrive one at a time, so the field judges each as it would for a person
        // typing.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // Ties the picture to the row named "price"; renaming that row would silently drop the
        // screenshot. QLatin1String makes this compare the text and not two pointers.
        if (QTest::currentDataTag() == QLatin1String("price"))
            home.screenshot(QStringLiteral("popup-price"));
        QTest::keyClick(edit, Qt::Key_Return); // Enter confirms like the button
        if (!refusal.isEmpty()) {
            QTRY_VERIFY(home.toastShown(refusal));
            QVERIFY(home.open<PricePopUp>() == popUp); // still open
            // A refusal must leave the question open: finishing the future here would hand the
            // caller an answer while the pop-up still waits.
            QVERIFY(!future.isFinished());
            // "cancel" closes with nothing.
            QTest::mouseClick(home.open<AppAlertDialog>()->cancelButton()->box(), Qt::LeftButton);
            QCOMPARE(resultOf(future), std::nullopt);
        } else {
            QCOMPARE(resultOf(future), std::optional<double>(price));
        }
    }

    void cartAddsThroughThePopUps()
    {
        Home home(*session);
        InvoiceCubit *cart = home.provider.invoiceCubit();

        // A product with options goes in with them and their price.
        QFuture<void> withOptions = cart->selectProduct(burger());
        OptionsPopUp *options = nullptr;
        // The pop-up may open on a later turn. The assignment is part of the retried condition, so
        // the pointer is set by the try that succeeds; the extra parentheses mark it as intended.
        QTRY_VERIFY((options = home.open<OptionsPopUp>()));
        QTest::keyClick(options->findChild<RadioGroup *>()->tiles()[2], Qt::Key_Space);
        home.confirm();
        await(withOptions, 10000);
        QCOMPARE(cart->selectedProducts().size(), 1);
        // Family on the base price: 10 + 6.50.
        QCOMPARE(cart->selectedProducts()[0].price(cart->priceList()), 16.5);
        QCOMPARE(cart->total(), QStringLiteral("16.50"));

        // A product without a price goes in at the typed one.
        Product free = unitOf(5, 0, "Z", "Piece", "حبة");
        QFuture<void> zero = cart->selectProduct(free);
        PricePopUp *price = nullptr;
        QTRY_VERIFY((price = home.open<PricePopUp>()));
        QTest::keyClicks(price->field()->lineEdit(), QStringLiteral("12.5"));
        QTest::keyClick(price->field()->lineEdit(), Qt::Key_Return);
        await(zero, 10000);
        QCOMPARE(cart->selectedProducts().size(), 2);
        // The typed price becomes both the line's own price and its custom price.
        QCOMPARE(cart->selectedProducts()[1].oPrice, 12.5);
        QCOMPARE(cart->selectedProducts()[1].customPrice, std::optional<double>(12.5));

        // A dismissed pop-up adds nothing.
        QFuture<void> dismissed = cart->selectProduct(burger());
        QTRY_VERIFY(home.open<OptionsPopUp>());
        QTest::keyClick(home.open<DialogFrame>(), Qt::Key_Escape);
        // The future has to finish after a dismissal too, or whoever waits for selectProduct would
        // be stuck.
        await(dismissed, 10000);
        QCOMPARE(cart->selectedProducts().size(), 2);
    }

    void madeToMeasureTakesACustomerSet()
    {
        // Declared before Home so that it is destroyed after it, since Home refers to the session
        // inside.
        RepositoryFixture office;
        office.start();
        Home home(office.session);
        InvoiceCubit *cart = home.provider.invoiceCubit();
        Customer customer;
        customer.id = 2;
        // The customer has to be in the cart before the product, because the sets on offer belong
        // to that customer.
        cart->selectCustomer(customer, false);
        Product tailored = unitOf(30, 250, "T1", "Thobe", "ثوب");
        // This type sends selectProduct to the pop-up with the customer's sets instead of the
        // options or the price.
        tailored.typeId = Product::madeToMeasureType;

        QFuture<void> selected = cart->selectProduct(tailored);
        CustomerSizes *popUp = nullptr;
        // An open pop-up is not enough: its select buttons are counted next, so loading must be
        // over as well.
        QTRY_VERIFY_WITH_TIMEOUT((popUp = home.open<CustomerSizes>()) && !popUp->isLoading(), 10000);
        QVERIFY(!popUp->selectButtons().isEmpty());
        // The name is copied before the click, because the pop-up and its list may be gone once a
        // set is chosen. Buttons and sets are taken to be in the same order.
        const QString name = popUp->sizes()->sizes().first().name.value();
        QTest::mouseClick(popUp->selectButtons().first()->box(), Qt::LeftButton);
        await(selected, 10000);
        QCOMPARE(cart->selectedProducts().size(), 1);
        QVERIFY(cart->selectedProducts()[0].size);
        QCOMPARE(cart->selectedProducts()[0].size->name, std::optional<QString>(name));

        // Dismissed: nothing is added.
        QFuture<void> dismissed = cart->selectProduct(tailored);
        QTRY_VERIFY_WITH_TIMEOUT(home.open<CustomerSizes>(), 10000);
        QTest::keyClick(home.open<DialogFrame>(), Qt::Key_Escape);
        await(dismissed, 10000);
        QCOMPARE(cart->selectedProducts().size(), 1);
        office.stop();
    }

    // A made-to-measure product for a customer without a fitting set: the
    // cashier adds one in the editor (saved on the back office), picks it,
    // and the line carries it. A refused save keeps everything typed.
    void madeToMeasureWithANewSet()
    {
        RepositoryFixture office;
        office.start();
        Home home(office.session);
        InvoiceCubit *cart = home.provider.invoiceCubit();
        Customer customer;
        customer.id = 2;
        customer.enName = QStringLiteral("Saleh");
        // With this gender the form has 14 measurement boxes, and the typed value is looked up in
        // the male list at the end.
        customer.gender = QStringLiteral("1");
        cart->selectCustomer(customer, false);
        Product tailored = unitOf(30, 250, "T1", "Thobe", "ثوب");
        tailored.typeId = Product::madeToMeasureType;

        QFuture<void> selected = cart->selectProduct(tailored);
        CustomerSizes *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = home.open<CustomerSizes>()) && !list->isLoading(), 10000);
        // Remembered so that the reloaded list can be checked for exactly one more set after the
        // save.
        const qsizetype before = list->selectButtons().size();
        QTest::mouseClick(list->addButton()->box(), Qt::LeftButton);
        SizesAndParts *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = home.open<SizesAndParts>()), 10000);
        SizesStep *page0 = editor->sizesStep();
        QCOMPARE(page0->measurementFields().size(), 14);
        // Only "finish" asks for the name: "next" goes on without one.
        QTest::mouseClick(editor->nextButton()->box(), Qt::LeftButton);
        QCOMPARE(editor->pages()->currentIndex(), 1);
        // Page 0 holds the measurements and page 1 the parts. The name box is on page 0, so a
        // finish without a name has to turn back there, where the error is shown.
        QTest::mouseClick(editor->finishButton()->box(), Qt::LeftButton);
        QCOMPARE(editor->pages()->currentIndex(), 0);
        QVERIFY(!page0->nameField()->form()->errorText().isEmpty());

        QTest::keyClicks(page0->nameField()->form()->lineEdit(), "Eid");
        QLineEdit *shoulder = page0->measurementFields()[0]->form()->lineEdit();
        // Emptied first, so that text already in the box does not use up the three characters
        // allowed.
        shoulder->clear();
        QTest::keyClicks(shoulder, "48.55");
        // Of 48.55 the first three characters fit and the point is one of them, so both fives are
        // lost.
        QCOMPARE(shoulder->text(), QStringLiteral("48."));   // three characters at most
        shoulder->clear();
        QTest::keyClicks(shoulder, "4a7");
        QCOMPARE(shoulder->text(), QStringLiteral("47"));    // digits and one point only
        // Field, stored value and chart box share one index: what is typed into field 0 shows up
        // in sizeControllers 0 and in box 0 of the chart.
        QCOMPARE(editor->sizes()->sizeControllers()[0], QStringLiteral("47"));
        QVERIFY(page0->chart()->boxText(0).endsWith(QStringLiteral("47")));
        // Every label of the body chart fits its box: made smaller, never cut...
        const SizeChart *chart = page0->chart();
        for (int i = 0; i < 14; ++i) {
            // A box's text is its label, a line break and then the value; just the label is
            // measured here.
            const QString label = chart->boxText(i).section(QLatin1Char('\n'), 0, 0);
            // Measured in the font the chart chose for this very box, since the size may differ
            // from box to box.
            const int wide = QFontMetrics(chart->labelFont(i)).horizontalAdvance(label);
            QVERIFY2(wide <= chart->boxRect(i).width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(label).arg(wide).arg(chart->boxRect(i).width())));
            // ...and lies over no other box, inside the chart.
            QVERIFY2(chart->rect().contains(chart->boxRect(i)), qPrintable(label));
            // Comparing with earlier boxes alone covers each pair once, 91 pairs for 14 boxes.
            for (int j = 0; j < i; ++j)
                QVERIFY2(!chart->boxRect(i).intersects(chart->boxRect(j)),
                         qPrintable(label + QStringLiteral(" lies over ") + chart->boxText(j).section(QLatin1Char('\n'), 0, 0)));
        }
        home.screenshot(QStringLiteral("tailoring-measurements"));

        QTest::mouseClick(editor->nextButton()->box(), Qt::LeftButton);
        PartsStep *page1 = editor->partsStep();
        // No pictures are offered until a part is picked; the click on the second part brings its
        // eight, possibly after a wait.
        QVERIFY(page1->pictureCards().isEmpty());
        QTest::mouseClick(page1->partCards()[1], Qt::LeftButton);
        QTRY_COMPARE(page1->pictureCards().size(), 8);
        QTest::mouseClick(page1->pictureCards()[3], Qt::LeftButton);
        // Part 1 now holds picture 3, the same pair that is expected in partChoices on the cart
        // line.
        QTRY_COMPARE(editor->sizes()->selectedParts()[1], std::optional<int>(3));
        home.screenshot(QStringLiteral("tailoring-parts"));

        // Refused once: the editor stays with what was typed.
        office.answerNext(QStringLiteral("POST"), QStringLiteral("/api/tailoring-sizes"), 422,
                          Json{{"status", 0}, {"errors", Json::object()}});
        QTest::mouseClick(editor->finishButton()->box(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(home.toastShown(QStringLiteral("thereWasAnError")), 10000);
        // Comparing pointers proves that the same editor stayed open, not that a new one was
        // filled with the old values.
        QCOMPARE(home.open<SizesAndParts>(), editor);
        QCOMPARE(editor->sizes()->name(), QStringLiteral("Eid"));
        QCOMPARE(editor->sizes()->sizeControllers()[0], QStringLiteral("47"));

        // The prepared refusal served a single request, so the same button now saves, with nothing
        // typed again.
        QTest::mouseClick(editor->finishButton()->box(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!home.open<SizesAndParts>(), 10000);
        // The pop-up is looked up anew on each try, because the earlier pointer need not be valid
        // after the editor closes. The count before + 1 shows that the list was loaded after the
        // save.
        QTRY_VERIFY_WITH_TIMEOUT((list = home.open<CustomerSizes>()) && !list->isLoading() &&
                                     list->selectButtons().size() == before + 1,
                                 10000);
        // The new set is expected at the end of the list, which is why the last button is the one
        // to click.
        QCOMPARE(list->sizes()->sizes().last().name, std::optional<QString>(QStringLiteral("Eid")));
        QTest::mouseClick(list->selectButtons().last()->box(), Qt::LeftButton);
        await(selected, 10000);
        QCOMPARE(cart->selectedProducts().size(), 1);
        const Size chosen = cart->selectedProducts()[0].size.value();
        QCOMPARE(chosen.name, std::optional<QString>(QStringLiteral("Eid")));
        // The extra parentheses keep the macro from reading the comma inside the braces as one
        // between arguments.
        QCOMPARE(chosen.partChoices, (QMap<int, int>{{1, 3}}));
        QCOMPARE(chosen.sizes->male[0], std::optional<QString>(QStringLiteral("47")));
        office.stop();
    }

    // The measurements are typed by keyboard alone: the editor opens in the
    // name box, Tab goes through the boxes in the order they are shown, and
    // a click on a box's label types into that box.
    void sizesFormByKeyboard()
    {
        RepositoryFixture office;
        office.start();
        Home home(office.session);
        // Focus belongs to the active window: until this one is active,
        // QApplication::focusWidget() can be null and the key events below would have no target.
        home.provider.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&home.provider));
        InvoiceCubit *cart = home.provider.invoiceCubit();
        Customer customer;
        customer.id = 2;
        customer.gender = QStringLiteral("1");
        cart->selectCustomer(customer, false);
        Product tailored = unitOf(30, 250, "T1", "Thobe", "ثوب");
        tailored.typeId = Product::madeToMeasureType;
        QFuture<void> selected = cart->selectProduct(tailored);
        CustomerSizes *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = home.open<CustomerSizes>()) && !list->isLoading(), 10000);
        QTest::mouseClick(list->addButton()->box(), Qt::LeftButton);
        SizesAndParts *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = home.open<SizesAndParts>()), 10000);
        SizesStep *page = editor->sizesStep();

        // Retried because the focus may reach the name box a little after the editor opens.
        QTRY_COMPARE(QApplication::focusWidget(), page->nameField()->form()->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), "Eid");
        QStringList typed;
        // Tab comes before the typing, so the first pass moves from the name box into field 0.
        // Each field gets its own number, 40, 41, 42 and so on, so a wrong tab order shows up as
        // swapped values. Two digits stay within the three characters a box takes.
        for (int i = 0; i < page->measurementFields().size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            typed << QString::number(40 + i);
            // The focus widget is asked for again after Tab, as it has changed. Reaching a
            // QLineEdit by Tab selects its text, so typing replaces what was there.
            QTest::keyClicks(QApplication::focusWidget(), typed.last());
        }
        // Had the first Tab stayed in the name box, the number 40 would have ended up here.
        QCOMPARE(page->nameField()->text(), QStringLiteral("Eid"));
        QStringList shown;
        for (const SizeField *field : page->measurementFields())
            shown << field->text();
        QCOMPARE(shown, typed);

        SizeField *waist = page->measurementFields()[5];
        QWidget *label = waist->findChild<AppText *>();
        // The text found must lie outside the form. A click inside the form could give the box
        // focus by itself and would prove nothing about the label.
        QVERIFY(label && !label->isAncestorOf(waist->form()));
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), waist->form()->lineEdit());

        // The editor is closed without saving. The list may still be open or come back behind it,
        // and it has to be closed as well before the selection can finish.
        DialogFrame::of(editor)->close();
        QTRY_VERIFY_WITH_TIMEOUT(!home.open<SizesAndParts>(), 10000);
        if ((list = home.open<CustomerSizes>()))
            DialogFrame::of(list)->close();
        await(selected, 10000);
        office.stop();
    }

    void unitPopUpReplacesTheLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void unitPopUpReplacesTheLine()
    {
        QFETCH(QString, language);
        useLanguage(*session, language);
        Home home(*session);
        InvoiceCubit *cart = home.provider.invoiceCubit();
        // A priced product without options needs no pop-up, so it can be awaited straight away.
        await(cart->selectProduct(unitOf(1, 2, "6281000001", "Bottle", "عبوة")));
        cart->increaseCounter(0, 3);
        // The family begins with the line that is in the cart, which is why the first row has to
        // come up checked.
        const QList<Product> family{cart->selectedProducts()[0], unitOf(2, 11.5, "6281000002", "Pack of 6", "كرتون 6"),
                                    unitOf(3, 45, "6281000003", "Box of 24", "صندوق 24")};
        QFuture<void> closed = onProductUnitTap(*session, &home.provider, family);
        UnitPopUp *popUp = home.open<UnitPopUp>();
        QVERIFY(popUp);
        QCOMPARE(popUp->rows().size(), 3);
        QVERIFY(popUp->rows()[0]->radio()->isChecked());
        QVERIFY(!popUp->rows()[2]->radio()->isChecked());
        // A row shows the barcode, the unit's name in the session's language, and the price with
        // two decimals: 11.5 reads 11.50.
        QCOMPARE(popUp->rows()[1]->texts(),
                 (QStringList{"6281000002", language == "en" ? "Pack of 6" : "كرتون 6", "11.50"}));
        home.screenshot(QStringLiteral("popup-unit"));

        // Choosing a row is the whole answer: the pop-up closes and the future finishes without a
        // confirm button.
        QTest::keyClick(popUp->rows()[2]->radio(), Qt::Key_Space);
        await(closed, 10000);
        QCOMPARE(cart->selectedProducts().size(), 1);
        QCOMPARE(cart->selectedProducts()[0].id, std::optional<qint64>(3));
        // The new unit takes over the line and its count, so the total is 3 x 45 = 135.
        QCOMPARE(cart->counters()[0], 3.0);
        QCOMPARE(cart->total(), QStringLiteral("135.00"));
    }

    void productInformation()
    {
        Home home(*session);
        InvoiceCubit *cart = home.provider.invoiceCubit();
        Product product = unitOf(7, 4, "6281000007", "Bottle", "عبوة");
        product.cost = 2.75;
        await(cart->selectProduct(product));
        cart->increaseCounter(0, 2);
        QFuture<void> closed = onProdNameTap(*session, &home.provider, cart->selectedProducts()[0], 0);
        ProductInfoPopUp *popUp = home.open<ProductInfoPopUp>();
        QVERIFY(popUp);
        // Opening the pop-up puts the line's count into this controller, written with one decimal.
        QCOMPARE(cart->selectAllController().text, QStringLiteral("2.0"));
        QStringList values;
        for (const Segment *s : popUp->segments())
            values << s->value();
        // The segments come in a fixed order: name, type, barcode, available count and cost.
        QCOMPARE(values, (QStringList{"Water", product.enType, "6281000007", "500", "2.75"}));
        // An absent cost is shown as a dash. costText is static, so it is asked directly and the
        // open pop-up is not involved.
        product.cost = nullptr;
        QCOMPARE(ProductInfoPopUp::costText(product), QStringLiteral("-"));
        // The future finishes when the pop-up closes, and cancel is enough for that.
        QTest::mouseClick(home.open<AppAlertDialog>()->cancelButton()->box(), Qt::LeftButton);
        await(closed, 10000);
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestCartPopUps)
#include "tst_cart_pop_ups.moc"
