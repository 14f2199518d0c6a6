// The pending-invoices pop-up over the home holders, offscreen: the parked
// carts as painted rows (model and view), and what each part of a row does
// in both reading directions.
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include "screen_look.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/print_request.h"
#include "core/pricing/money.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"
#include "core/utils/multi_window_service.h"
#include "store_fixture.h"
#include "test_support.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_model.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_pop_up.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/floating_bar.h"

namespace {

using Zone = PendingInvoiceDelegate::Zone;

// Arabic in the light theme, English in the dark one.
void useLanguage(Session &session, const QString &language)
{
    // Any language other than "ar" makes the third argument true, so a further language would also
    // take the dark look.
    useLook(session, language, language != QLatin1String("ar"));
}

// A parked cart of one line: price with 15 % added, the customer's discount.
PendingInvoice parked(double price, const QString &name, double discount = 0, int n = 0)
{
    // The cart always carries a customer, which storedNames relies on when it reads the stored
    // carts back.
    PendingInvoice p;
    Customer c;
    c.id = 2;
    c.enName = name;
    c.arName = name;
    c.discount = JsonNumber(discount);
    p.customer = c;
    Product product;
    // Gives 10, 11, 12 for n = 0, 1, 2, so carts of different n hold different products. The
    // restore test looks for id 10 in the live cart and tells it from the tea's 99.
    product.id = 10 + n;
    product.oPrice = price;
    product.availableCount = 100;
    product.taxRate = 15;
    product.taxType = false;
    product.taxNum = 1;
    p.products = {product};
    p.counters = {1};
    // The discount comes off before the 15 % goes on: 100 with a discount of 10 is 90, then
    // 103.50; without a discount it is 115.00. The total is kept as text with two decimals.
    p.total = Money::text2(price * (1 - discount / 100) * 1.15).toStdString();
    // n fills the last digit of the minutes, so it must stay between 0 and 9: n = 2 gives 10:02. A
    // higher n is a later cart, which is what the oldest-first order is tested with.
    p.date = QStringLiteral("2026-12-14 10:0%1:00.000001").arg(n);
    p.status = true;
    p.invoiceNo = QString();
    return p;
}

// Reads the carts back through a new repository on the same session, so a test sees what is stored
// and not what the pop-up's model holds. The order is the repository's. Each cart must have a
// customer, because it is dereferenced unchecked; a customer without an English name gives an
// empty string.
QStringList storedNames(Session &session)
{
    QStringList out;
    for (const PendingInvoice &p : InvoiceRepository(session).getPendingInvoices())
        out << p.customer->enName.value_or(QString());
    return out;
}

// The home holders shown at 1100x600, with a print outlet that records sales instead of printing
// them. Tests open the pop-up with openPending, act on its rows with click, then wait on open,
// question or toastShown. The outlet's callbacks capture this object's address, so a Home must
// stay where it was built and not be copied or moved.
struct Home
{
    // Must stay declared before provider: members are initialised in declaration order, and
    // provider's initialiser reads this reference.
    Session &session;
    HomeBlocProvider provider{session, false};
    QList<Invoice> pdfs;
    QList<PrintRequest> prints;

    explicit Home(Session &own) : session(own)
    {
        // The size is given twice, to ScreenUtil and to the widget, and the two must agree; a test
        // that wants another size has to repeat both calls.
        ScreenUtil::setWindowSize(QSizeF(1100, 600));
        provider.resize(1100, 600);
        provider.setAutoFillBackground(true);
        provider.show();
        PrintOutlet printing;
        printing.showPdf = [this](const QWidget *, const Invoice &sale, const ReceiptData &) { pdfs << sale; };
        printing.hasSelectedPrinter = [] { return true; };
        printing.printInvoice = [this](const QWidget *, const PrintRequest &request, const ReceiptData &) {
            // The request is only noted and the returned future is already finished, so code
            // waiting for the print to end can go on at once.
            prints << request;
            return QtFuture::makeReadyFuture();
        };
        provider.printing()->setOutlet(printing);
    }
    // Finds a T by the dialog frame it belongs to. A frame that is closing is passed over, so a
    // pop-up counts as gone while its widgets still exist; that is why tests can wait for
    // !open<T>() without waiting for deletion. Returns null when none is open.
    template <typename T>
    T *open() const
    {
        for (T *w : provider.findChildren<T *>()) {
            DialogFrame *frame = DialogFrame::of(w);
            if (frame && !frame->isClosing())
                return w;
        }
        return nullptr;
    }
    // The open dialog with this title.
    AppAlertDialog *question(const QString &title) const
    {
        // The title is compared as the dialog's options hold it, so callers pass a value such as
        // ensure_show. Closing dialogs are skipped as in open, which lets the same question be
        // asked and found a second time.
        for (AppAlertDialog *w : provider.findChildren<AppAlertDialog *>()) {
            DialogFrame *frame = DialogFrame::of(w);
            if (frame && !frame->isClosing() && w->options().title == title)
                return w;
        }
        return nullptr;
    }
    bool toastShown(const QString &key) const
    {
        // The bars are compared by their text, so the key is first translated in the provider's
        // current language. The same check therefore serves the English and the Arabic rows.
        const QString text = AppLocalizations::of(&provider)->translate(key);
        for (const FloatingBar *bar : provider.findChildren<FloatingBar *>())
            if (bar->text() == text)
                return true;
        return false;
    }
    PendingInvoicesPopUp *openPending()
    {
        showPendingInvoices(session, &provider, provider.invoiceCubit());
        PendingInvoicesPopUp *popUp = nullptr;
        // QTRY_VERIFY leaves the enclosing function with a bare return when it fails, which does
        // not compile in a function returning a pointer; the lambda gives it a void function to
        // leave. The pop-up is assigned inside the condition, so the last try leaves it set. After
        // 10 seconds without one, the failure is recorded and null is returned.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((popUp = open<PendingInvoicesPopUp>()), 10000); }();
        return popUp;
    }
    void click(PendingInvoicesPopUp *popUp, int row, Zone zone)
    {
        // zoneRect answers in the viewport's coordinates, so the click must go to the viewport and
        // not to the view or the pop-up. The row has to exist.
        QTest::mouseClick(popUp->view()->viewport(), Qt::LeftButton, {}, popUp->zoneRect(row, zone).center());
    }
    void screenshot(const QString &name)
    {
        // Pictures are taken only when this variable names a folder; an ordinary run leaves here.
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        DialogFrame *frame = open<DialogFrame>();
        QVERIFY(frame);
        // Waits until the card stands at its final geometry, so that the picture does not catch it
        // on the way there.
        QTRY_COMPARE(frame->card()->geometry(), frame->cardGeometry());
        QDir().mkpath(QString::fromLocal8Bit(dir));
        // The language in the file name keeps the English and Arabic runs of one test from
        // overwriting each other.
        QVERIFY(provider.grab().save(QString::fromLocal8Bit(dir) + "/" + name + "-" + session.language + ".png"));
    }
};

} // namespace

// init and cleanup run around every test function and every data row, so each starts with a fresh
// store, a fresh data folder and the English look. Tests park their carts first, then build a
// Home, and check the store again after the pop-up has acted.
class TestPendingInvoicesPopUp : public QObject
{
    Q_OBJECT
    std::optional<QTemporaryDir> _data;
    std::optional<StoreFixture> own; // each test's own store and session

private Q_SLOTS:
    void initTestCase() { MultiWindowService::setDisplayChannel({}); }
    void init()
    {
        own.emplace();
        // Replacing the folder deletes the previous test's one. By then cleanup has already
        // destroyed the store fixture that used the file in it.
        _data.emplace();
        useFreshDataDir(_data->path());
        QVERIFY(own->store.init(QDir(_data->path()).filePath(QStringLiteral("store.sqlite"))));
        useLanguage(own->session, QStringLiteral("en"));
    }
    void cleanup()
    {
        // Widgets given to deleteLater would otherwise wait for a later event loop. They are
        // deleted here, while the session they may refer to still exists; resetting own first
        // would take it from under them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        own.reset();
    }

    void nothingParked()
    {
        Home home(own->session);
        showPendingInvoices(own->session, &home.provider, home.provider.invoiceCubit());
        AppAlertDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = home.open<AppAlertDialog>()));
        QVERIFY(!home.open<PendingInvoicesPopUp>());
        bool told = false;
        // Looks for the translation key and not the visible wording, so the check does not depend
        // on the language.
        for (AppText *text : dialog->findChildren<AppText *>())
            told = told || text->options().translation == QLatin1String("thereAreNoPendingInvoices");
        QVERIFY(told);
    }

    void rowsOldestFirstAndRemovingOne_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void rowsOldestFirstAndRemovingOne()
    {
        QFETCH(QString, language);
        useLanguage(own->session, language);
        InvoiceRepository repository{own->session};
        // Three carts a minute apart with prices 100, 101 and 102, each with a discount of 10. The
        // first one's total is 100 x 0.9 x 1.15 = 103.50, the text expected of row 0 below.
        for (int n = 0; n < 3; ++n)
            QVERIFY(repository.savePendingInvoices(parked(100 + n, QStringLiteral("Customer %1").arg(n), 10, n)));
        Home home(own->session);
        PendingInvoicesPopUp *popUp = home.openPending();
        QCOMPARE(popUp->model()->rowCount(), 3);
        QCOMPARE(popUp->model()->index(0).data(PendingInvoicesModel::CustomerRole).toString(), QStringLiteral("Customer 0"));
        QCOMPARE(popUp->model()->index(0).data(PendingInvoicesModel::TotalRole).toString(), QStringLiteral("103.50"));
        // Right to left the icons stand on the left.
        const QRect remove = popUp->zoneRect(0, Zone::Remove);
        const QRect restore = popUp->zoneRect(0, Zone::Restore);
        QCOMPARE(remove.center().x() < restore.center().x(), language == QLatin1String("ar"));
        home.screenshot(QStringLiteral("pending-invoices"));

        // The middle row is removed on purpose: taking the wrong end of the list, or the wrong
        // index, would leave other names than 0 and 2.
        home.click(popUp, 1, Zone::Remove);
        QTRY_VERIFY(home.toastShown(QStringLiteral("invoiceDeleted")));
        QTRY_VERIFY(!home.open<PendingInvoicesPopUp>());
        QCOMPARE(storedNames(own->session), (QStringList{"Customer 0", "Customer 2"}));
        // Removing must not restore: the live cart is still empty.
        QVERIFY(home.provider.invoiceCubit()->selectedProducts().isEmpty());
    }

    // A table's order parks with its total as a number: it shows with two
    // decimals rounded as every amount is (2.675 is 2.68, never the binary
    // 2.67499...); a parked cart's text shows as it was kept.
    void totalsShowAsAmounts_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a number, half a halala") << R"(2.675)" << "2.68";
        QTest::newRow("a whole number") << R"(40)" << "40.00";
        // The quotes inside the raw string belong to the JSON, so this total parses as text while
        // the two above parse as numbers.
        QTest::newRow("the cart's text") << R"("103.50")" << "103.50";
    }
    void totalsShowAsAmounts()
    {
        QFETCH(QString, total);
        PendingInvoice cart = parked(100, QStringLiteral("Table 4"));
        cart.total = Json::parse(total.toStdString());
        // The model is built straight from the cart, without store or pop-up, so only its own
        // formatting is tested.
        PendingInvoicesModel model(own->session, {cart});
        QTEST(model.index(0).data(PendingInvoicesModel::TotalRole).toString(), "shown");
    }

    // At every window size the header reads whole over its columns, and the
    // delete icon is as wide as the others (it was squeezed at 1280x720).
    void headerStandsOverItsColumns_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "ar"})
            for (const QSize size : {QSize(1100, 600), QSize(1280, 720), QSize(1920, 1080)})
                QTest::addRow("%s-%dx%d", language, size.width(), size.height()) << QString::fromLatin1(language) << size;
    }
    void headerStandsOverItsColumns()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        useLanguage(own->session, language);
        QVERIFY(InvoiceRepository{own->session}.savePendingInvoices(parked(100, QStringLiteral("Customer 0"), 10, 0)));
        Home home(own->session);
        // Home starts at 1100x600. Both sizes are changed before the pop-up opens, so it is laid
        // out for the size under test.
        ScreenUtil::setWindowSize(QSizeF(size));
        home.provider.resize(size);
        PendingInvoicesPopUp *popUp = home.openPending();
        QTRY_VERIFY(popUp->isVisible() && popUp->view()->width() > 0);

        // Zones are in viewport coordinates; this moves one into the pop-up's and returns its left
        // and right edges. The right edge is the last pixel inside, as QRect counts it.
        const auto across = [popUp](const QRect &zone) {
            const QRect r(popUp->view()->viewport()->mapTo(popUp, zone.topLeft()), zone.size());
            return std::pair{r.left(), r.right()};
        };
        const QRect remove = popUp->zoneRect(0, Zone::Remove);
        const QRect print = popUp->zoneRect(0, Zone::Print);
        QVERIFY2(remove.width() >= print.width() && remove.height() == print.height(),
                 qPrintable(QStringLiteral("delete %1x%2, print %3x%4").arg(remove.width()).arg(remove.height())
                                .arg(print.width()).arg(print.height())));
        // The united rectangle also covers what lies between the two icons, whichever of them is
        // on the left, so the span holds in both reading directions.
        const auto [iconsLeft, iconsRight] = across(popUp->zoneRect(0, Zone::Pdf).united(remove));
        const auto [textsLeft, textsRight] = across(popUp->zoneRect(0, Zone::Restore));
        for (AppText *cell : popUp->findChildren<AppText *>()) {
            const QString key = cell->options().translation;
            const QStringList lines = cell->visibleLines();
            // U+2026 is the ellipsis that stands for elided text. A header with no visible line
            // fails as well.
            QVERIFY2(!lines.isEmpty() && !lines.join(QString()).contains(QChar(0x2026)), qPrintable(key + " is cut"));
            const int middle = cell->geometry().center().x();
            // Only the "options" header belongs above the icons; the middle of every other text
            // must fall within the restore zone.
            if (key == QLatin1String("options"))
                QVERIFY2(middle > iconsLeft && middle < iconsRight, qPrintable(key));
            else
                QVERIFY2(middle > textsLeft && middle < textsRight, qPrintable(key));
        }
        if (size == QSize(1280, 720))
            home.screenshot(QStringLiteral("pending-invoices-1280x720"));
    }

    // A row tapped while the cart has lines asks first; "cancel" leaves the
    // pop-up open and everything as it was.
    void restoringAsksWhenTheCartHasLines()
    {
        QVERIFY(InvoiceRepository(own->session).savePendingInvoices(parked(100, QStringLiteral("Saleh"))));
        Home home(own->session);
        InvoiceCubit *cart = home.provider.invoiceCubit();
        Product tea;
        tea.id = 99;
        tea.oPrice = 5;
        tea.availableCount = 10;
        // The line must be in the cart before the pop-up is used, because the question is asked
        // only of a cart with lines.
        await(cart->selectProduct(tea));
        PendingInvoicesPopUp *popUp = home.openPending();

        home.click(popUp, 0, Zone::Restore);
        AppAlertDialog *question = nullptr;
        QTRY_VERIFY((question = home.question(QStringLiteral("ensure_show"))));
        QTest::mouseClick(question->cancelButton()->box(), Qt::LeftButton);
        QTRY_VERIFY(!home.question(QStringLiteral("ensure_show")));
        QCOMPARE(home.open<PendingInvoicesPopUp>(), popUp);
        // value(0) gives a default product for an empty list, so a lost line fails the comparison
        // instead of reading out of range.
        QCOMPARE(cart->selectedProducts().value(0).id, std::optional<qint64>(99));
        QCOMPARE(storedNames(own->session), QStringList{"Saleh"});

        home.click(popUp, 0, Zone::Restore);
        QTRY_VERIFY((question = home.question(QStringLiteral("ensure_show"))));
        QTest::mouseClick(question->confirmButton()->box(), Qt::LeftButton);
        QTRY_VERIFY(!home.open<PendingInvoicesPopUp>());
        // 10 is the parked product's id (10 + 0). Restoring may finish after the pop-up has
        // closed, hence the wait.
        QTRY_COMPARE(cart->selectedProducts().value(0).id, std::optional<qint64>(10));
        QCOMPARE(cart->total(), QStringLiteral("115.00"));
        // The tea cart could not be parked (no customer): it is replaced, the
        // parked cart left the list.
        QVERIFY(InvoiceRepository(own->session).getPendingInvoices().isEmpty());
    }

    // PDF and print take the parked cart's sale form with the live cart's
    // figures; the parked cart stays parked and the cart is not touched.
    void pdfAndPrintLeaveEverythingInPlace_data()
    {
        QTest::addColumn<int>("zone");
        QTest::newRow("PDF") << int(Zone::Pdf);
        QTest::newRow("print") << int(Zone::Print);
    }
    void pdfAndPrintLeaveEverythingInPlace()
    {
        QFETCH(int, zone);
        QVERIFY(InvoiceRepository(own->session).savePendingInvoices(parked(100, QStringLiteral("Saleh"), 10)));
        Home home(own->session);
        InvoiceCubit *cart = home.provider.invoiceCubit();
        Product tea;
        tea.id = 99;
        tea.oPrice = 5;
        tea.availableCount = 10;
        await(cart->selectProduct(tea));
        PendingInvoicesPopUp *popUp = home.openPending();
        // The zone travels through the data table as an int and is cast back here.
        home.click(popUp, 0, Zone(zone));
        QTRY_VERIFY(!home.open<PendingInvoicesPopUp>());
        std::optional<Invoice> sale;
        if (Zone(zone) == Zone::Pdf) {
            QTRY_COMPARE(home.pdfs.size(), 1);
            sale = home.pdfs[0];
        } else {
            QTRY_COMPARE(home.prints.size(), 1);
            QVERIFY(home.prints[0].fromSaved);
            sale = home.prints[0].invData;
        }
        // These are the parked cart's amounts: 100 less 10 % is 90, the tax on it 13.5, together
        // 103.5. The tea at 5 in the live cart does not enter.
        QCOMPARE(sale->total.value_or(Money()).toDouble(), 103.5);
        QCOMPARE(sale->tax.value_or(Money()).toDouble(), 13.5);
        QCOMPARE(storedNames(own->session), QStringList{"Saleh"});
        QCOMPARE(cart->selectedProducts().size(), 1);
    }

    // An entry that cannot be read is told, not shown, and stays stored.
    void anUnreadableEntryIsToldAndKept()
    {
        // The counter is text where a readable cart has a number.
        const Json broken = Json::parse(R"({"customer": {"id": 2}, "counters": ["two"]})");
        // The broken entry comes first, so the readable cart is row 0 in the pop-up but second in
        // the stored list. Removing row 0 must therefore take out Saleh's cart and not whatever is
        // stored at index 0.
        Json list = Json::array({broken, parked(100, QStringLiteral("Saleh")).toJson()});
        QVERIFY(own->store.saveData(StorageKeys::pendingInvoice, QString::fromStdString(list.dump())));
        Home home(own->session);
        PendingInvoicesPopUp *popUp = home.openPending();
        QCOMPARE(popUp->model()->rowCount(), 1);
        QTRY_VERIFY(home.toastShown(QStringLiteral("somePendingInvoicesUnreadable")));
        home.click(popUp, 0, Zone::Remove);
        QTRY_VERIFY(!home.open<PendingInvoicesPopUp>());
        const Json kept = Json::parse(own->store.getText(StorageKeys::pendingInvoice).toStdString());
        // Comparing the whole dumped list shows both that the readable cart is gone and that the
        // broken entry was kept unchanged.
        QCOMPARE(kept.dump(), Json::array({broken}).dump());
    }
};

// Supplies main with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestPendingInvoicesPopUp)
#include "tst_pending_invoices_pop_up.moc"
