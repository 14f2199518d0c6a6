// The refused-sales dialog also lists the products made offline that the
// back office refused, each with its reason, offscreen in both reading
// directions; one is dropped only once the cashier confirms.
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "screen_look.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/products_repository.h"
#include "core/utils/app_localizations.h"
#include "test_support.h"
#include "ui/screens/home/refused_invoices/refused_invoices_dialog.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace {

Json refused(const char *en, const char *ar, const char *barcode, const char *reason)
{
    return Json{{"message", reason},
                {"status", 422},
                {"refused_at", "2026-12-16T10:15:00"},
                {"product", {{"barcode", barcode}, {"price", "3"}, {"ar_name", ar}, {"en_name", en}}}};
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

QStringList storedBarcodes()
{
    QStringList out;
    for (const auto &p : ProductsRepository().refusedProducts())
        out << p.barcode;
    return out;
}

} // namespace

class TestRefusedProductsDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        useFreshDataDir(dir->path());
        QVERIFY(AppLocalStorage::init());
    }
    void cleanup()
    {
        AppLocalStorage::close();
        dir.reset();
    }

    void listedWithTheReasonAndDroppedOnConfirm_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void listedWithTheReasonAndDroppedOnConfirm()
    {
        QFETCH(QString, language);
        useLook(language, language == QLatin1String("en"));
        const Json kept = Json::array({refused("Tea", "شاي", "6299990013", "[The barcode has already been taken.]"),
                                       refused("Cake", "كعك", "6299990014", "[The price must be a number.]")});
        QVERIFY(AppLocalStorage::saveData(ProductsRepository::refusedKey, QString::fromStdString(kept.dump())));

        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showRefusedInvoices(&window);
        QTableView *table = nullptr;
        QTRY_VERIFY((table = window.findChild<QTableView *>(QStringLiteral("refusedProductsTable"))) && table->isVisible());
        const QAbstractItemModel *rows = table->model();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("Tea / شاي"));
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("6299990013"));
        QCOMPARE(rows->index(0, 2).data().toString(), QStringLiteral("2026-12-16 10:15"));
        QCOMPARE(rows->index(0, 3).data().toString(), QStringLiteral("[The barcode has already been taken.]"));
        QCOMPARE(rows->headerData(3, Qt::Horizontal).toString(),
                 AppLocalizations::of(table)->translate(QStringLiteral("refusalMessage")));

        // Dropping asks first; closing the question keeps the product.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(rows->index(1, 1)).center());
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        auto *drop = window.findChild<AppButton *>(QStringLiteral("discardRefusedProduct"));
        QVERIFY(drop && drop->isVisible());
        QTest::mouseClick(drop->box(), Qt::LeftButton);
        DialogFrame *question = nullptr;
        QTRY_VERIFY((question = dialogWith(window, QStringLiteral("discardRefusedProductConfirm"))));
        question->close();
        QTRY_VERIFY(!dialogWith(window, QStringLiteral("discardRefusedProductConfirm")));
        QCOMPARE(storedBarcodes(), (QStringList{QStringLiteral("6299990013"), QStringLiteral("6299990014")}));

        QTest::mouseClick(drop->box(), Qt::LeftButton);
        QTRY_VERIFY((question = dialogWith(window, QStringLiteral("discardRefusedProductConfirm"))));
        QTest::mouseClick(question->confirmButton()->box(), Qt::LeftButton);
        QTRY_COMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("6299990013"));
        QCOMPARE(storedBarcodes(), QStringList{QStringLiteral("6299990013")});
    }

    // With nothing refused the products' part is not shown at all.
    void hiddenWhenNothingIsRefused()
    {
        useLook(QStringLiteral("en"), true);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showRefusedInvoices(&window);
        QTableView *sales = nullptr;
        QTRY_VERIFY((sales = window.findChild<QTableView *>(QStringLiteral("refusedInvoicesTable"))));
        auto *table = window.findChild<QTableView *>(QStringLiteral("refusedProductsTable"));
        QVERIFY(table);
        QVERIFY(!table->isVisibleTo(&window));
    }
};

QTEST_MAIN(TestRefusedProductsDialog)
#include "tst_refused_products_dialog.moc"
