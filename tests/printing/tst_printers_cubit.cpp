#include <QBuffer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/session/session.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/capability_profile.h"
#include "core/helpers/invoice/invoice_helper.h"
#include "core/helpers/invoice/mini_invoice_generator.h"
#include "core/helpers/invoice/receipt_builder.h"
#include "core/model/init/invoice_settings.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "escpos_test_decoder.h"
#include "loopback_printer.h"
#include "receipt_samples.h"
#include "socket_deletion_watch.h"
#include "store_fixture.h"
#include "test_support.h"

namespace {

struct Recorder : PrintersFeedback
{
    QStringList toasts;
    struct Failure
    {
        QString printer, why;
        std::function<void()> reprint;
    };
    QList<Failure> failures;
    QStringList pdfs;
    void toast(const QString &m) override { toasts << m; }
    void openPdf(const QString &path) override { pdfs << path; }
    void printFailed(const QString &p, const QString &w, std::function<void()> r) override { failures.append({p, w, std::move(r)}); }
};

POSPrinterPtr printerAt(quint16 port)
{
    auto printer = NetWorkPrinter::fromScan(QStringLiteral("127.0.0.1"));
    printer->port = port;
    return printer;
}

// A tiny "HTML" printout: the tests of the printing jobs need no browser.
QFuture<QByteArray> fakeHtml(const QString &)
{
    QImage image(576, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    return QtFuture::makeReadyFuture(ReceiptBuilder::greyPng(image));
}

int count(const QStringList &commands, const QString &what) { return int(commands.count(what)); }

} // namespace

class TestPrintersCubit : public QObject, StoreFixture
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<PrintersCubit> printers;
    Recorder feedback;

    void storeSettings(qint64 copies, bool drawer, QList<InvoiceSettings::Switch> on, const QString &map)
    {
        InvoiceRepository repo{session};
        QVERIFY(repo.savePaperSize(PaperSize::mm80));
        QVERIFY(repo.savePrintCount(copies));
        QList<bool> s(InvoiceSettings::SwitchCount, false);
        for (auto sw : on)
            s[sw] = true;
        QVERIFY(repo.saveInvoiceSettings(s));
        QVERIFY(store.saveData(QStringLiteral("open_drawer"), drawer));
        QVERIFY(store.saveData(StorageKeys::printersCatId, map));
    }

private Q_SLOTS:
    void initTestCase()
    {
        useFreshDataDir(dir.path());
        QVERIFY(store.init(dir.filePath(QStringLiteral("store.sqlite"))));
        QVERIFY(CapabilityProfile::loadProfiles());
    }
    void init()
    {
        // Each case starts as a first start: no printer chosen before.
        QVERIFY(store.removeData(StorageKeys::chosenPrinter));
        printers = std::make_unique<PrintersCubit>(session);
        printers->setFeedback(&feedback);
        printers->setHtmlRenderer(fakeHtml);
        printers->setTimeouts(3000, 3000, 1500);
        feedback = Recorder{};
    }
    void cleanup() { printers.reset(); }
    void cleanupTestCase() { store.close(); }

    // A paid sale, the first job after start-up: the connection receipt, two
    // copies of the receipt, one drawer pulse (cash was paid), the
    // kitchen tickets of both categories on the receipt printer, and the
    // food ticket on the kitchen printer mapped to that category. What the
    // printer printed is the rendered receipt, dot for dot.
    void saleWithCopiesDrawerAndKitchen()
    {
        SocketDeletionWatch watch; // a socket deleted inside its own signal crashed optimised builds
        LoopbackPrinter till;
        LoopbackPrinter kitchen;
        printers->setNetworkPort(kitchen.port());
        storeSettings(2, true, {InvoiceSettings::PrintCats}, QStringLiteral(R"({"127.0.0.1": 9, "127.0.0.9": null})"));
        const Invoice sale = receipt_samples::sale();
        await(printers->printInvoice(PrintRequest{.invData = sale}, receipt_samples::data(), printerAt(till.port())), 60000);
        QVERIFY2(feedback.failures.isEmpty(), qPrintable(feedback.failures.value(0).why));
        QVERIFY(printers->selectedPrinter());
        QVERIFY(!printers->firstConnection());

        const DecodedPrint print = decodeEscPos(till.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QCOMPARE(count(print.commands, QStringLiteral("pulse pin2 51 48")), 1);
        QCOMPARE(count(print.commands, QStringLiteral("cut full")), 1 + 2 + 2);
        QCOMPARE(print.rasters.size(), 1 + 2 + 2);
        // Each receipt copy is the rendered receipt; the pulse follows the first.
        const QImage rendered = InvoiceHelper::generateInvoiceImage(sale, PrinterPaper::mm80,
                                                                    InvoiceRepository(session).getInvoiceSettings(), receipt_samples::data());
        QCOMPARE(print.rasters[1], rendered.size());
        QCOMPARE(print.rasters[2], rendered.size());
        const QImage all = print.image;
        QCOMPARE(all.copy(0, 40, 576, rendered.height()), thresholded(rendered));
        QCOMPARE(till.statusRequests, 1 + 2 + 2 + 0); // every write confirmed

        const DecodedPrint ticket = decodeEscPos(kitchen.received);
        QVERIFY2(ticket.error.isEmpty(), qPrintable(ticket.error));
        QCOMPARE(ticket.rasters.size(), 1); // only the food ticket
        QCOMPARE(count(ticket.commands, QStringLiteral("cut partial")), 1);
        QCOMPARE(count(ticket.commands, QStringLiteral("pulse pin2 51 48")), 0);

        // The next sale prints no connection receipt.
        till.received.clear();
        await(printers->printInvoice(PrintRequest{.invData = sale}, receipt_samples::data()), 60000);
        QCOMPARE(decodeEscPos(till.received).rasters.size(), 2 + 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(watch.deletedWhileEmitting(), 0);
    }

    void copiesAndDrawer_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("pulses");
        QTest::addColumn<int>("receipts");
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<int>("tickets");
        QTest::newRow("cash, drawer on: once") << 2 << true << "2" << 1 << 2 << false << 2;
        QTest::newRow("cash, drawer off") << 2 << false << "2" << 0 << 2 << false << 2;
        QTest::newRow("card only") << 1 << true << "4" << 0 << 1 << false << 2;
        QTest::newRow("cash row of 0.00 (card by quick pay)") << 1 << true << "zero cash" << 0 << 1 << false << 2;
        QTest::newRow("no copies: tickets still print") << 0 << true << "2" << 0 << 0 << false << 2;
        QTest::newRow("a reprint: no drawer, no tickets") << 1 << true << "2" << 0 << 1 << true << 0;
    }
    void copiesAndDrawer()
    {
        QFETCH(int, copies);
        QFETCH(bool, drawer);
        QFETCH(QString, method);
        QFETCH(int, pulses);
        QFETCH(int, receipts);
        QFETCH(bool, reprint);
        QFETCH(int, tickets);
        LoopbackPrinter till;
        storeSettings(copies, drawer, {}, QStringLiteral(R"({"127.0.0.1": 123123})"));
        printers->setNetworkPort(till.port());
        Invoice sale = receipt_samples::sale();
        QList<Payments> payments = *sale.payments;
        payments[0].methodId = method;
        payments[1].methodId = method;
        if (method == QLatin1String("zero cash")) {
            payments[0] = Payments{Money::of(0.0), QStringLiteral("2"), QStringLiteral("11")};
            payments[1].methodId = QStringLiteral("3");
        }
        sale.payments = payments;
        await(printers->connect(printerAt(till.port())), 30000);
        till.received.clear();
        await(printers->printInvoice(PrintRequest{.fromSaved = reprint, .invData = sale}, receipt_samples::data()), 60000);
        const DecodedPrint print = decodeEscPos(till.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QCOMPARE(count(print.commands, QStringLiteral("pulse pin2 51 48")), pulses);
        QCOMPARE(count(print.commands, QStringLiteral("cut full")), receipts);
        QCOMPARE(count(print.commands, QStringLiteral("cut partial")), tickets); // both categories, mapped to "every category"
    }

    // A printer that refuses, takes the job and never confirms it, or hangs
    // up mid-job: the cashier is told which printer and why, within the
    // time-outs, and a reprint sends the receipt once more. Nothing is sent
    // again without that.
    void failedPrintsSayWhyAndReprint_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("refuses") << "refuses";
        QTest::newRow("never confirms") << "stalls";
        QTest::newRow("closes mid-job") << "closes";
    }
    void failedPrintsSayWhyAndReprint()
    {
        QFETCH(QString, fault);
        storeSettings(1, false, {}, QStringLiteral("{}"));
        quint16 port = closedPort();
        std::unique_ptr<LoopbackPrinter> till;
        if (fault != QLatin1String("refuses")) {
            till = std::make_unique<LoopbackPrinter>();
            port = till->port();
            till->answerStatus = fault != QLatin1String("stalls");
            till->closeAfter = fault == QLatin1String("closes") ? 30000 : -1;
        }
        const POSPrinterPtr printer = printerAt(port);
        QElapsedTimer clock;
        clock.start();
        await(printers->printInvoice(PrintRequest{.invData = receipt_samples::sale()}, receipt_samples::data(), printer), 60000);
        QVERIFY(clock.elapsed() < 30000);
        QVERIFY(!printers->isPrinting());
        QVERIFY(!feedback.failures.isEmpty());
        const Recorder::Failure failure = feedback.failures.last();
        QCOMPARE(failure.printer, QStringLiteral("127.0.0.1"));
        QVERIFY2(failure.why.startsWith(QLatin1String("receipt: Error. Printer not connected")), qPrintable(failure.why));
        QVERIFY(failure.reprint);

        // The printer is back: the reprint prints the receipt exactly once.
        till.reset(); // the port is free again first
        till = std::make_unique<LoopbackPrinter>(QStringLiteral("127.0.0.1"), port);
        feedback.failures.clear();
        failure.reprint();
        QVERIFY(QTest::qWaitFor([&] { return till->statusRequests == 1; }, 20000));
        QTest::qWait(200);
        const DecodedPrint print = decodeEscPos(till->received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QCOMPARE(count(print.commands, QStringLiteral("cut full")), 1);
        QVERIFY(feedback.failures.isEmpty());
    }

    // The till closes (sign-out, quit) while a receipt is still on its way to
    // a printer that never confirms: the pending write ends after the holder
    // is gone, and the job just ends (no continuation runs on the dead holder).
    void closingMidPrintEndsTheJobQuietly()
    {
        storeSettings(1, false, {}, QStringLiteral("{}"));
        LoopbackPrinter till;
        till.answerStatus = false;
        QFuture<void> job = printers->printInvoice(PrintRequest{.invData = receipt_samples::sale()}, receipt_samples::data(),
                                                   printerAt(till.port()));
        QVERIFY(QTest::qWaitFor([&] { return !till.received.isEmpty(); }, 20000));
        printers.reset();
        QVERIFY(QTest::qWaitFor([&] { return job.isFinished(); }, 20000));
        QTest::qWait(3500); // past the write's confirmation time-out
    }

    // A receipt that cannot be drawn (a payment status with no stamp while
    // the stamp is on): the cashier is told why with a reprint, no receipt
    // and no drawer pulse reach the printer, the kitchen tickets still print
    // and the next job prints as usual.
    void aReceiptThatCannotBeDrawnIsToldWithAReprint()
    {
        LoopbackPrinter till;
        storeSettings(1, true, {InvoiceSettings::ShowSeal, InvoiceSettings::PrintCats}, QStringLiteral("{}"));
        await(printers->connect(printerAt(till.port())), 30000);
        till.received.clear();
        Invoice unstampable = receipt_samples::sale();
        unstampable.paymentStatus = 42;
        const QFuture<void> failing = printers->printInvoice(PrintRequest{.invData = unstampable}, receipt_samples::data());
        const QFuture<void> next = printers->printInvoice(PrintRequest{.invData = receipt_samples::sale()}, receipt_samples::data());
        await(next, 60000);
        QVERIFY(failing.isFinished());
        QCOMPARE(feedback.failures.size(), 1);
        QVERIFY2(feedback.failures[0].why.startsWith(QLatin1String("receipt: no payment-status picture")),
                 qPrintable(feedback.failures[0].why));
        QVERIFY(feedback.failures[0].reprint);
        const DecodedPrint print = decodeEscPos(till.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        // Both sales' two tickets, and the second sale's receipt only.
        QCOMPARE(count(print.commands, QStringLiteral("cut full")), 2 + 2 + 1);
        QCOMPARE(print.rasters.size(), 2 + 2 + 1);
        QCOMPARE(count(print.commands, QStringLiteral("pulse pin2 51 48")), 1);
    }

    // The receipt's PDF is drawn and written on the print thread: the call
    // returns at once, the viewer gets the file later. A receipt that cannot
    // be drawn is told as a failed PDF.
    void pdfPreviewIsDrawnOffTheUiThread()
    {
        storeSettings(1, false, {InvoiceSettings::ShowSeal}, QStringLiteral("{}"));
        const QFuture<QString> shown = printers->showPDF(receipt_samples::sale(), receipt_samples::data());
        QVERIFY(!shown.isFinished());
        const QString path = await(shown, 30000);
        QCOMPARE(feedback.pdfs, QStringList{path});
        QVERIFY(QFileInfo(path).size() > 0);
        QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());

        Invoice unstampable = receipt_samples::sale();
        unstampable.paymentStatus = 42;
        const QString none = await(printers->showPDF(unstampable, receipt_samples::data()), 30000);
        QVERIFY(none.isEmpty());
        QCOMPARE(feedback.pdfs.size(), 1);
        QCOMPARE(feedback.failures.size(), 1);
        QCOMPARE(feedback.failures[0].printer, QStringLiteral("PDF"));
        QVERIFY2(feedback.failures[0].why.startsWith(QLatin1String("no payment-status picture")),
                 qPrintable(feedback.failures[0].why));
    }

    // A kitchen printer mapped with a port of its own is reached there (the
    // printers' port is left as it is), and its ticket is drawn for the
    // stored paper: 58 mm paper gets a ticket 384 dots wide.
    void kitchenTicketOnItsPaperAndPort_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("dots");
        QTest::newRow("80 mm") << int(PaperSize::mm80) << 576;
        QTest::newRow("58 mm") << int(PaperSize::mm58) << 384;
    }
    void kitchenTicketOnItsPaperAndPort()
    {
        QFETCH(int, paper);
        QFETCH(int, dots);
        LoopbackPrinter till;
        LoopbackPrinter kitchen;
        storeSettings(1, false, {}, QStringLiteral(R"({"127.0.0.1:%1": 9})").arg(kitchen.port()));
        QVERIFY(InvoiceRepository(session).savePaperSize(PaperSize(paper)));
        await(printers->printInvoice(PrintRequest{.invData = receipt_samples::sale()}, receipt_samples::data(), printerAt(till.port())),
              60000);
        QVERIFY2(feedback.failures.isEmpty(), qPrintable(feedback.failures.value(0).why));
        const DecodedPrint ticket = decodeEscPos(kitchen.received);
        QVERIFY2(ticket.error.isEmpty(), qPrintable(ticket.error));
        QCOMPARE(ticket.rasters.size(), 1);
        QCOMPARE(ticket.rasters[0].width(), dots);
        QCOMPARE(decodeEscPos(till.received).rasters.last().width(), dots); // the receipt on the same paper
    }

    // A sale finished while another prints waits for its turn; both print, in order.
    void jobsQueueInOrder()
    {
        LoopbackPrinter till;
        storeSettings(1, false, {}, QStringLiteral("{}"));
        await(printers->connect(printerAt(till.port())), 30000);
        till.received.clear();
        Invoice first = receipt_samples::sale();
        Invoice second = receipt_samples::sale();
        second.products = QList<Product>{second.products->first()};
        const QFuture<void> a = printers->printInvoice(PrintRequest{.invData = first}, receipt_samples::data());
        const QFuture<void> b = printers->printInvoice(PrintRequest{.invData = second}, receipt_samples::data());
        QVERIFY(printers->isPrinting());
        QCOMPARE(printers->waitingJobs(), 1);
        QVERIFY(feedback.toasts.contains(QStringLiteral("printing")));
        await(b, 60000);
        QVERIFY(a.isFinished());
        const DecodedPrint print = decodeEscPos(till.received);
        QCOMPARE(print.rasters.size(), 2);
        QVERIFY(print.rasters[0].height() > print.rasters[1].height()); // the two-product sale came first
    }

    // The day's sales report is one HTML printout, no copies, no tickets.
    void todaysSales()
    {
        LoopbackPrinter till;
        storeSettings(3, true, {InvoiceSettings::PrintCats}, QStringLiteral("{}"));
        Sales sales;
        sales.totalSales = Money::of(500);
        await(printers->printInvoice(PrintRequest{.todaysSales = sales}, receipt_samples::data(), printerAt(till.port())), 60000);
        const DecodedPrint print = decodeEscPos(till.received);
        QCOMPARE(print.rasters.size(), 2); // "Box Opened!" and the report
        QCOMPARE(count(print.commands, QStringLiteral("pulse pin2 51 48")), 0);
    }

    void openDrawerAndManualPrinters()
    {
        // A sale left unprinted opens the drawer only when cash paid part of
        // it and the switch is on.
        const Invoice cashSale = receipt_samples::sale();
        Invoice cardSale = cashSale;
        cardSale.payments = QList<Payments>{cashSale.payments->last()};
        QVERIFY(printers->openDrawerAfter(cashSale).isFinished()); // no printer chosen: nothing
        LoopbackPrinter till;
        storeSettings(1, false, {}, QStringLiteral("{}"));
        await(printers->connect(printerAt(till.port())), 30000);
        till.received.clear();
        await(printers->openDrawerAfter(cashSale), 20000);
        storeSettings(1, true, {}, QStringLiteral("{}"));
        await(printers->openDrawerAfter(cardSale), 20000);
        QVERIFY(till.received.isEmpty());
        await(printers->openDrawerAfter(cashSale), 20000);
        QCOMPARE(decodeEscPos(till.received).commands, QStringList{QStringLiteral("pulse pin2 51 48")});

        QVERIFY(store.saveData(StorageKeys::networkPrinters, QStringLiteral(R"(["10.0.0.5:9101", "10.0.0.6"])")));
        NetworkScanOptions scan;
        scan.port = closedPort();
        scan.timeoutMs = 15000;
        scan.hosts = {QStringLiteral("127.0.0.1")}; // the test's own address only
        printers->setScanOptions(scan);
        QSignalSpy states(printers.get(), &Cubit::stateChanged);
        await(printers->onStartScan(), 60000);
        QCOMPARE(states.last().first().toString(), QStringLiteral("StartScanDevices"));
        const QList<POSPrinterPtr> &found = printers->networkPrinters();
        QCOMPARE(found.size(), 2);
        QVERIFY(found[0]->name == QStringLiteral("10.0.0.5:9101"));
        QVERIFY(found[0]->id == QStringLiteral("added-10.0.0.5"));
        QVERIFY(found[0]->port == 9101);
        QVERIFY(!found[1]->port);
    }

    // The chosen printer is still chosen after a restart: the next receipt
    // goes to it at once, without the connection receipt of a first choice.
    // A stored choice that cannot be read counts as none.
    void chosenPrinterSurvivesARestart()
    {
        LoopbackPrinter till;
        storeSettings(1, false, {}, QStringLiteral("{}"));
        await(printers->connect(printerAt(till.port())), 30000);
        QVERIFY(printers->selectedPrinter());

        printers = std::make_unique<PrintersCubit>(session); // the program starts again
        printers->setFeedback(&feedback);
        printers->setHtmlRenderer(fakeHtml);
        printers->setTimeouts(3000, 3000, 1500);
        const POSPrinterPtr chosen = printers->selectedPrinter();
        QVERIFY(chosen);
        QCOMPARE(chosen->kind(), POSPrinter::Kind::network);
        QCOMPARE(chosen->address, std::optional<QString>(QStringLiteral("127.0.0.1")));
        QCOMPARE(chosen->port, std::optional<int>(till.port()));
        till.received.clear();
        await(printers->printInvoice(PrintRequest{.invData = receipt_samples::sale()}, receipt_samples::data()), 60000);
        QVERIFY2(feedback.failures.isEmpty(), qPrintable(feedback.failures.value(0).why));
        QCOMPARE(decodeEscPos(till.received).rasters.size(), 1);

        for (const QString &stored : {QStringLiteral("not json"), QStringLiteral(R"({"kind": "network"})"),
                                      QStringLiteral(R"({"kind": "fax", "address": "1.2.3.4"})")}) {
            QVERIFY(store.saveData(StorageKeys::chosenPrinter, stored));
            QVERIFY2(!PrintersCubit(session).selectedPrinter(), qPrintable(stored));
        }
    }
};

QTEST_MAIN(TestPrintersCubit)
#include "tst_printers_cubit.moc"
