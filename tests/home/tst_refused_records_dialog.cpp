// The refused-sales dialog also lists the customers and products made
// offline that the back office refused, each with its reason, offscreen in
// both reading directions; one is dropped only once the cashier confirms.
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "screen_look.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/customers_repository.h"
#include "core/repository/products_repository.h"
#include "core/utils/app_localizations.h"
#include "test_support.h"
#include "ui/screens/home/refused_invoices/refused_invoices_dialog.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"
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

} // namespace

class TestRefusedRecordsDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Session> session; // each test's own

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        useFreshDataDir(dir->path());
        QVERIFY(AppLocalStorage::init());
        session = std::make_unique<Session>();
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session.reset();
        AppLocalStorage::close();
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
        useLook(*session, language, language == QLatin1String("en"));
        const bool product = kind == QLatin1String("product");
        const Json kept = Json::array({refused(kind, "Tea", "شاي", "6299990013", "[The code has already been taken.]"),
                                       refused(kind, "Cake", "كعك", "6299990014", "[The code format is invalid.]")});
        QVERIFY(AppLocalStorage::saveData(product ? ProductsRepository::refusedKey : CustomersRepository::refusedKey,
                                          QString::fromStdString(kept.dump())));
        // Only the kind that has refused records is shown.
        const QString name = product ? QStringLiteral("refusedProductsTable") : QStringLiteral("refusedCustomersTable");
        const QString other = product ? QStringLiteral("refusedCustomersTable") : QStringLiteral("refusedProductsTable");

        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showRefusedInvoices(&window, *session);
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
        QCOMPARE(storedCodes(*session, kind), (QStringList{QStringLiteral("6299990013"), QStringLiteral("6299990014")}));

        QTest::mouseClick(drop->box(), Qt::LeftButton);
        QTRY_VERIFY((question = dialogWith(window, confirmKey)));
        QTest::mouseClick(question->confirmButton()->box(), Qt::LeftButton);
        QTRY_COMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("6299990013"));
        QCOMPARE(storedCodes(*session, kind), QStringList{QStringLiteral("6299990013")});
    }

    // With nothing refused neither part is shown at all.
    void hiddenWhenNothingIsRefused()
    {
        useLook(*session, QStringLiteral("en"), true);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showRefusedInvoices(&window, *session);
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
