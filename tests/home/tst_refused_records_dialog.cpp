// The refused-sales dialog also lists the customers and products made
// offline that the back office refused, each with its reason, offscreen in
// both reading directions; one is dropped only once the cashier confirms.
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "../queue/queue_test_support.h"
#include "screen_look.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/widgets/form_field.h"
#include "core/repository/customers_repository.h"
#include "core/repository/products_repository.h"
#include "core/utils/app_localizations.h"
#include "test_support.h"
#include "ui/screens/home/refused_invoices/refused_at_start.h"
#include "ui/screens/home/refused_invoices/refused_invoices_dialog.h"
#include "ui/screens/home/refused_invoices/refused_invoices_model.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/dialog/dialog_message.h"
#include "core/session/session.h"

namespace {

// A refused record as kept: a product's code is its barcode, a customer's its phone.
Json refused(const QString &kind, const char *en, const char *ar, const char *code, const char *reason)
{
    const char *codeField = kind == QLatin1String("product") ? "barcode" : "phone";
    return Json{{"message", reason},
                {"status", 422},
                {"refused_at", "2026-12-16T10:15:00"},
                {kind.toStdString(), {{codeField, code}, {"price", "3"}, {"ar_name", ar}, {"en_name", en}}}};
}

// The open dialog frame whose body holds a text with this key.
DialogFrame *dialogWith(QWidget &window, const QString &key)
{
    for (DialogFrame *frame : window.findChildren<DialogFrame *>()) {
        if (frame->isClosing())
            continue;
        for (AppText *text : frame->findChildren<AppText *>())
            if (text->options().translation == key)
                return frame;
        for (DialogMessage *text : frame->findChildren<DialogMessage *>())
            if (text->key() == key)
                return frame;
    }
    return nullptr;
}

QStringList storedCodes(Session &session, const QString &kind)
{
    QStringList out;
    const QList<RefusedRecord> kept = kind == QLatin1String("product") ? ProductsRepository(session).refusedProducts()
                                                                       : CustomersRepository(session).refusedCustomers();
    for (const RefusedRecord &r : kept)
        out << r.code;
    return out;
}

// A window that provides the till's holders, as the home screen does.
class TillScope : public QWidget, public BlocProviderScope
{
public:
    TillScope(PayCubit *pay, InvoiceCubit *cart) : _pay(pay), _cart(cart) {}
    Cubit *provide(const QMetaObject &type) override
    {
        if (&type == &PayCubit::staticMetaObject)
            return _pay;
        if (&type == &InvoiceCubit::staticMetaObject)
            return _cart;
        return nullptr;
    }

private:
    PayCubit *_pay;
    InvoiceCubit *_cart;
};

} // namespace

class TestRefusedRecordsDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<StoreFixture> own; // each test's own store and session

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        useFreshDataDir(dir->path());
        own = std::make_unique<StoreFixture>();
        QVERIFY(own->store.init());
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        own.reset();
        dir.reset();
    }

    void listedWithTheReasonAndDroppedOnConfirm_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("language");
        for (const char *kind : {"product", "customer"})
            for (const char *language : {"en", "ar"})
                QTest::addRow("%s, %s", kind, language) << kind << language;
    }
    void listedWithTheReasonAndDroppedOnConfirm()
    {
        QFETCH(QString, kind);
        QFETCH(QString, language);
        useLook(own->session, language, language == QLatin1String("en"));
        const bool product = kind == QLatin1String("product");
        const Json kept = Json::array({refused(kind, "Tea", "شاي", "6299990013", "[The code has already been taken.]"),
                                       refused(kind, "Cake", "كعك", "6299990014", "[The code format is invalid.]")});
        QVERIFY(own->store.saveData(product ? ProductsRepository::refusedKey : CustomersRepository::refusedKey,
                                          QString::fromStdString(kept.dump())));
        // Only the kind that has refused records is shown.
        const QString name = product ? QStringLiteral("refusedProductsTable") : QStringLiteral("refusedCustomersTable");
        const QString other = product ? QStringLiteral("refusedCustomersTable") : QStringLiteral("refusedProductsTable");

        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showRefusedInvoices(&window, own->session);
        QTableView *table = nullptr;
        QTRY_VERIFY((table = window.findChild<QTableView *>(name)) && table->isVisible());
        QVERIFY(!window.findChild<QTableView *>(other)->isVisibleTo(&window));
        const QAbstractItemModel *rows = table->model();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("Tea / شاي"));
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("6299990013"));
        QCOMPARE(rows->index(0, 2).data().toString(), QStringLiteral("2026-12-16 10:15"));
        QCOMPARE(rows->index(0, 3).data().toString(), QStringLiteral("[The code has already been taken.]"));
        const AppLocalizations *texts = AppLocalizations::of(table);
        QCOMPARE(rows->headerData(0, Qt::Horizontal).toString(), texts->translate(kind));
        QCOMPARE(rows->headerData(3, Qt::Horizontal).toString(), texts->translate(QStringLiteral("refusalMessage")));
        const QString info = product ? QStringLiteral("refusedProductsInfo") : QStringLiteral("refusedCustomersInfo");
        QVERIFY(texts->translate(info) != info); // the note is in the cashier's language

        // Dropping asks first; closing the question keeps the record.
        const QString dropKey = product ? QStringLiteral("discardRefusedProduct") : QStringLiteral("discardRefusedCustomer");
        const QString confirmKey = dropKey + QStringLiteral("Confirm");
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(rows->index(1, 1)).center());
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        auto *drop = window.findChild<AppButton *>(dropKey);
        QVERIFY(drop && drop->isVisible());
        QTest::mouseClick(drop->box(), Qt::LeftButton);
        DialogFrame *question = nullptr;
        QTRY_VERIFY((question = dialogWith(window, confirmKey)));
        question->close();
        QTRY_VERIFY(!dialogWith(window, confirmKey));
        QCOMPARE(storedCodes(own->session, kind), (QStringList{QStringLiteral("6299990013"), QStringLiteral("6299990014")}));

        QTest::mouseClick(drop->box(), Qt::LeftButton);
        QTRY_VERIFY((question = dialogWith(window, confirmKey)));
        QTest::mouseClick(question->confirmButton()->box(), Qt::LeftButton);
        QTRY_COMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("6299990013"));
        QCOMPARE(storedCodes(own->session, kind), QStringList{QStringLiteral("6299990013")});
    }

    // The card buttons of a card sale set aside at the till: only they (and
    // the field for the approval code) are offered for it; a code that is
    // not printable is refused and sends nothing; "Card charged" sends the
    // sale with the typed code; "Not charged" puts its cart back on the till
    // after a question. The list says which kind of sale it holds.
    void cardSaleButtonsSettleIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void cardSaleButtonsSettleIt()
    {
        QFETCH(QString, language);
        cleanup(); // the back office's own store and session
        queue_test::QueueFixture fx;
        useLook(fx.session, language, false);
        const auto setAside = [&fx](int n) {
            InvoiceRepository repository(fx.session);
            const Invoice sale = queue_test::sale(n);
            QVERIFY(repository.setAsideCharged(sale, repository.journalCharging(sale), InvoiceRepository::cardAnswerUnknown));
        };
        setAside(1);
        setAside(2);
        InvoiceCubit cart{fx.session};
        PayCubit pay{fx.session};
        pay.setCart(&cart);
        TillScope window(&pay, &cart);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showRefusedInvoices(&window, fx.session);
        QTableView *table = nullptr;
        QTRY_VERIFY((table = window.findChild<QTableView *>(QStringLiteral("refusedInvoicesTable"))) && table->isVisible());
        const auto shown = [&window](const char *name) {
            QWidget *w = window.findChild<QWidget *>(QLatin1String(name));
            return w && w->isVisible();
        };
        const auto infoShown = [&window](const char *key) {
            for (DialogMessage *text : window.findChildren<DialogMessage *>())
                if (text->key() == QLatin1String(key))
                    return text->isVisible();
            return false;
        };
        QVERIFY(infoShown("refusedCardSalesInfo"));
        QVERIFY(!infoShown("refusedInvoicesInfo")); // the back office refused none of them
        const auto select = [table](int row) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
        };
        select(0);
        QTRY_VERIFY(shown("cardWasCharged"));
        QVERIFY(shown("cardWasNotCharged"));
        QVERIFY(shown("typedApprovalCode"));
        QVERIFY(!shown("retrySelected"));
        QVERIFY(!shown("discardRefused"));
        auto *code = window.findChild<AppFormField *>(QStringLiteral("typedApprovalCode"));
        auto *charged = window.findChild<AppButton *>(QStringLiteral("cardWasCharged"));

        // A drawer kick typed (or pasted) into the code: refused, nothing sent.
        code->setText(QStringLiteral("12") + QChar(0x1b) + QStringLiteral("p"));
        QTest::mouseClick(charged->box(), Qt::LeftButton);
        QTest::qWait(200);
        QCOMPARE(table->model()->rowCount(), 2);
        QVERIFY(fx.bo->requestsTo(InvoiceRepository::syncPath).isEmpty());

        code->setText(QStringLiteral("771204"));
        QTest::mouseClick(charged->box(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fx.storedNumbers(), QStringList{queue_test::saleNo(1)}, 20000);
        QVERIFY(fx.bo->data(QStringLiteral("invoices"))[0].value("approve_code", Json(nullptr)) == Json("771204"));
        QTRY_COMPARE(table->model()->rowCount(), 1);

        // Not charged: after the question, the cart is back on the till.
        select(0);
        auto *notCharged = window.findChild<AppButton *>(QStringLiteral("cardWasNotCharged"));
        QTRY_VERIFY(notCharged->isVisible());
        QTest::mouseClick(notCharged->box(), Qt::LeftButton);
        DialogFrame *question = nullptr;
        QTRY_VERIFY((question = dialogWith(window, QStringLiteral("cardWasNotChargedConfirm"))));
        QTest::mouseClick(question->confirmButton()->box(), Qt::LeftButton);
        QTRY_COMPARE(cart.selectedProducts().size(), 1);
        QTRY_COMPARE(table->model()->rowCount(), 0);
        QCOMPARE(cart.selectedProducts()[0].id, std::optional<qint64>(1));
        QCOMPARE(fx.storedNumbers(), QStringList{queue_test::saleNo(1)});
        QVERIFY(InvoiceRepository(fx.session).getCachedInvoices().isEmpty());
    }

    // In a small window the cashier reads every word: the drop question, the
    // start-up notice of waiting card sales (its count and what to do) and
    // the card column (amount, approval, reference) are whole, wrapped,
    // never cut mid-sentence.
    void textsAreWholeInASmallWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "ar"})
            for (const QSize size : {QSize(1100, 600), QSize(1280, 720)})
                QTest::addRow("%s, %dx%d", language, size.width(), size.height()) << language << size;
    }
    void textsAreWholeInASmallWindow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        useLook(own->session, language, false);
        Invoice sale = queue_test::sale(1);
        sale.payments = QList<Payments>{Payments{Money::of(23.0), QStringLiteral("3"), QStringLiteral("7")}};
        sale.approvalCode = QStringLiteral("771204");
        sale.transactionNo = QStringLiteral("240000000123");
        InvoiceRepository repository(own->session);
        QVERIFY(repository.setAsideCharged(sale, repository.journalCharging(sale), InvoiceRepository::cardChargedCartChanged));
        const Invoice unknown = queue_test::sale(2);
        QVERIFY(repository.setAsideCharged(unknown, repository.journalCharging(unknown), InvoiceRepository::cardAnswerUnknown));
        const auto whole = [](QLabel *text) {
            return text && text->isVisible() && text->wordWrap() && text->height() >= text->heightForWidth(text->width());
        };
        QWidget window;
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        tellRefusedAtStart(own->session, &window);
        QString count;
        QTRY_VERIFY([&] {
            for (DialogMessage *line : window.findChildren<DialogMessage *>())
                if (line->text().contains(AppText::translate(&window, QStringLiteral("refusedAtStartCards")).arg(0).left(12)))
                    return whole(line) && (count = line->text(), true);
            return false;
        }());
        for (DialogFrame *frame : window.findChildren<DialogFrame *>())
            frame->close();

        showRefusedInvoices(&window, own->session);
        QTableView *table = nullptr;
        QTRY_VERIFY((table = window.findChild<QTableView *>(QStringLiteral("refusedInvoicesTable"))) && table->isVisible());
        // The card column as wide as its widest line.
        const QString card = table->model()->index(0, RefusedInvoicesModel::cardColumn).data().toString();
        QVERIFY(card.contains(QStringLiteral("771204")) && card.contains(QStringLiteral("240000000123")));
        int widest = 0;
        for (const QString &line : card.split(QLatin1Char('\n')))
            widest = std::max(widest, table->fontMetrics().horizontalAdvance(line));
        QVERIFY2(table->columnWidth(RefusedInvoicesModel::cardColumn) >= widest,
                 qPrintable(QStringLiteral("%1 < %2").arg(table->columnWidth(RefusedInvoicesModel::cardColumn)).arg(widest)));
        QVERIFY(table->viewport()->rect().contains(table->visualRect(table->model()->index(0, RefusedInvoicesModel::cardColumn))));

        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
        auto *drop = window.findChild<AppButton *>(QStringLiteral("discardRefused"));
        QTRY_VERIFY(drop && drop->isVisible());
        QTest::mouseClick(drop->box(), Qt::LeftButton);
        DialogFrame *question = nullptr;
        QTRY_VERIFY((question = dialogWith(window, QStringLiteral("discardRefusedConfirm"))));
        DialogMessage *asked = nullptr;
        for (DialogMessage *text : question->findChildren<DialogMessage *>())
            if (text->key() == QLatin1String("discardRefusedConfirm"))
                asked = text;
        QTRY_VERIFY(whole(asked));
    }

    // With nothing refused neither part is shown at all.
    void hiddenWhenNothingIsRefused()
    {
        useLook(own->session, QStringLiteral("en"), true);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showRefusedInvoices(&window, own->session);
        QTableView *sales = nullptr;
        QTRY_VERIFY((sales = window.findChild<QTableView *>(QStringLiteral("refusedInvoicesTable"))));
        for (const QString &name : {QStringLiteral("refusedProductsTable"), QStringLiteral("refusedCustomersTable")}) {
            auto *table = window.findChild<QTableView *>(name);
            QVERIFY(table);
            QVERIFY(!table->isVisibleTo(&window));
        }
    }
};

QTEST_MAIN(TestRefusedRecordsDialog)
#include "tst_refused_records_dialog.moc"
#include "core/session/session.h"
