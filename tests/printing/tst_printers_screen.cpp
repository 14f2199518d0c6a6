#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>

#include "core/session/session.h"
#include "../shell/shell_fixture.h"
#include "../widgets2/widgets2_fixture.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/utils/app_localizations.h"
#include "core/repository/printers_repo.h"
#include "core/repository/storage_keys.h"
#include "loopback_printer.h"
#include "ui/screens/home/drawer_screens/printers/ipv4_filter.h"
#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/screens/home/drawer_screens/printers/printers_screen.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/dialog_frame.h"

class TestPrintersScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> shell; // its session is handed to the tested code
    std::unique_ptr<PrintersCubit> printers;

    // The scan probes the test's own address only, on the test's port, so
    // it never finds another program's printer; an answer may be slow on a
    // busy machine, and a refusal comes at once.
    void keepScanLocal(quint16 port)
    {
        NetworkScanOptions scan;
        scan.port = port;
        scan.timeoutMs = 15000;
        scan.hosts = {QStringLiteral("127.0.0.1")};
        printers->setScanOptions(scan);
    }

private Q_SLOTS:
    void init()
    {
        shell = std::make_unique<ShellFixture>();
        printers = std::make_unique<PrintersCubit>(shell->session);
        keepScanLocal(closedPort());
    }
    void cleanup()
    {
        printers.reset();
        shell.reset();
    }

    void ipv4Filter_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << "19" << "192" << true;
        QTest::newRow("a dot") << "192" << "192." << true;
        QTest::newRow("four groups") << "10.0.0." << "10.0.0.5" << true;
        QTest::newRow("fourth digit in a group") << "192" << "1921" << false;
        QTest::newRow("fifth group") << "1.2.3.4" << "1.2.3.4." << false;
        QTest::newRow("a letter") << "1.2" << "1.2a" << false;
        QTest::newRow("a colon") << "1.2.3.4" << "1.2.3.4:" << false;
        QTest::newRow("an Arabic-Indic digit") << "1" << QString::fromUtf8("1\u0661") << false;
        QTest::newRow("deleting is always accepted") << "1234.5" << "123.5" << true;
    }
    void ipv4Filter()
    {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(bool, accepted);
        QCOMPARE(acceptIpv4Edit(previous, next), accepted);
    }

    // Manual printers: listed and stored at once; an address already listed
    // and an empty one are refused. The field refuses what no address is.
    void manualPrinters()
    {
        PrintersScreen screen(printers.get(), shell->session);
        screen.resize(1100, 600);
        screen.show();
        QTest::keyClicks(screen.ipField(), QStringLiteral("10.0.0.5x"));
        QCOMPARE(screen.ipField()->text(), QStringLiteral("10.0.0.5"));
        QTest::keyClicks(screen.portField(), QStringLiteral("9101"));
        screen.addManualPrinter();
        QCOMPARE(PrintersRepo(shell->store).getNetworkPrinter(), QStringList{QStringLiteral("10.0.0.5:9101")});
        QVERIFY(screen.ipField()->text().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return screen.printerList()->model()->rowCount() >= 1; }, 10000));
        QTest::keyClicks(screen.ipField(), QStringLiteral("10.0.0.5"));
        screen.addManualPrinter(); // listed already
        screen.ipField()->clear();
        screen.addManualPrinter(); // empty
        QCOMPARE(PrintersRepo(shell->store).getNetworkPrinter().size(), 1);

        // Deleting a manual printer removes it from the list and the store.
        const int rows = screen.printerList()->model()->rowCount();
        screen.printerList()->tapDelete(rows - 1);
        QCOMPARE(screen.printerList()->model()->rowCount(), rows - 1);
        QVERIFY(PrintersRepo(shell->store).getNetworkPrinter().isEmpty());
    }

    // The printer-to-category map: a new entry with no category is stored
    // with null, a row's choice and a removal are stored at once.
    void categoryMap()
    {
        QVERIFY(shell->store.saveData(StorageKeys::categories, QStringLiteral(R"([{"id":7,"ar_name":"مشروبات","en_name":"Drinks"}])")));
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("ar")));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        PrintersScreen screen(printers.get(), shell->session);
        screen.resize(1100, 600);
        screen.show();
        QTest::keyClicks(screen.mapAddressField(), QStringLiteral("10.0.0.9"));
        screen.saveMapping();
        QVERIFY(PrintersRepo(shell->store).getPrintersCatID().contains(QStringLiteral("10.0.0.9")));
        QVERIFY(!PrintersRepo(shell->store).getPrintersCatID().value(QStringLiteral("10.0.0.9")));
        screen.saveMapping(); // the same address again is refused
        QCOMPARE(PrintersRepo(shell->store).getPrintersCatID().size(), 1);
        screen.setRowCategory(QStringLiteral("10.0.0.9"), PrintersCubit::allCategories);
        QVERIFY(PrintersRepo(shell->store).getPrintersCatID().value(QStringLiteral("10.0.0.9")) == PrintersCubit::allCategories);
        saveScreenshot(&screen, QStringLiteral("printers_screen"));
        screen.deleteMapping(QStringLiteral("10.0.0.9"));
        QVERIFY(PrintersRepo(shell->store).getPrintersCatID().isEmpty());
        AppLocalizations::setCurrent(nullptr);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // A scan lists the printers that answer on the machine's own subnet; a
    // tap on a name connects the printer and makes it the chosen one.
    void scanAndConnect()
    {
        LoopbackPrinter device;
        keepScanLocal(device.port());
        Printers list(printers.get(), shell->store, true);
        list.resize(500, 300);
        list.show();
        QVERIFY(QTest::qWaitFor([&] { return list.model()->rowCount() >= 1; }, 20000));
        QCOMPARE(list.model()->data(list.model()->index(0), Qt::DisplayRole).toString(), QStringLiteral("127.0.0.1"));
        printers->setNetworkPort(device.port());
        printers->setHtmlRenderer([](const QString &) {
            QImage image(576, 20, QImage::Format_Grayscale8);
            image.fill(Qt::white);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return QtFuture::makeReadyFuture(png);
        });
        await(list.tapName(0), 30000);
        QVERIFY(printers->selectedPrinter() != nullptr);
        QCOMPARE(device.statusRequests, 1); // the connection receipt, confirmed
        QVERIFY(list.model()->data(list.model()->index(0), PrinterListModel::ChosenRole).toBool());
    }

    // The printers dialog after a sale, with the mouse held down on a row or
    // on Cancel while a rescan ends (it makes new records of the printers it
    // finds again): the click is heard on release. A tap on the row prints on
    // that printer, which becomes the chosen one and is marked so; Cancel
    // closes the dialog with no printer chosen.
    void dialogHearsAClickWhileAScanEnds_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::newRow("a printer's row") << true;
        QTest::newRow("cancel") << false;
    }
    void dialogHearsAClickWhileAScanEnds()
    {
        QFETCH(bool, onRow);
        // One address, two ports: two printers.
        const quint16 port = closedPort();
        quint16 otherPort = closedPort();
        while (otherPort == port)
            otherPort = closedPort();
        const QString second = QStringLiteral("127.0.0.1:%1").arg(otherPort);
        QVERIFY(PrintersRepo(shell->store).saveNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(port)));
        QVERIFY(PrintersRepo(shell->store).saveNetworkPrinter(second));
        QWidget window;
        window.resize(1100, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showPrintersDialog(&window, printers.get(), shell->store, PrintRequest{}, ReceiptData{});
        auto *list = window.findChild<Printers *>();
        QVERIFY(list);
        const QPointer<DialogFrame> frame = DialogFrame::of(list);
        // The scan of the dialog's opening lists both; the card has slid in.
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 2, 30000);
        QTRY_COMPARE(frame->card()->geometry(), frame->cardGeometry());
        QCOMPARE(list->model()->printerAt(1)->name, std::optional<QString>(second));

        QWidget *target = frame->findChild<AppAlertDialog *>()->cancelButton()->box();
        QPoint at = target->rect().center();
        if (onRow) {
            target = list->view()->viewport();
            const QRect row = list->view()->visualRect(list->model()->index(1, 0));
            at = QPoint(row.left() + 20, row.center().y());
        }
        const POSPrinterPtr before = list->model()->printerAt(1);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        await(printers->onStartScan(), 30000);
        QVERIFY(list->model()->printerAt(1) != before); // the rescan's own record
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        QTRY_VERIFY(!frame || frame->isClosing());
        if (!onRow) {
            QVERIFY(!printers->selectedPrinter());
            return;
        }
        QVERIFY(printers->selectedPrinter());
        QCOMPARE(printers->selectedPrinter()->name, std::optional<QString>(second));
        QTRY_VERIFY_WITH_TIMEOUT(!printers->isPrinting(), 30000); // nobody listens there
        // Marked in a list opened afterwards, by place (its record is a new
        // one), and only it: the other printer shares its address.
        await(printers->onStartScan(), 30000);
        PrinterListModel rows(printers.get());
        QVERIFY(rows.printerAt(1) != printers->selectedPrinter());
        QVERIFY(rows.data(rows.index(1), PrinterListModel::ChosenRole).toBool());
        QVERIFY(!rows.data(rows.index(0), PrinterListModel::ChosenRole).toBool());
    }
};

QTEST_MAIN(TestPrintersScreen)
#include "tst_printers_screen.moc"
#include "core/session/session.h"
