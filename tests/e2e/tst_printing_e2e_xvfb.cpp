#include "awaiting.h"
#include "pos_session.h"

#include <QListView>
#include <QRadioButton>
#include <QTemporaryDir>

#include "../printing/escpos_test_decoder.h"
#include "../printing/loopback_printer.h"
#include "../printing/printed_dots.h"
#include "printed_receipt.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "printing/esc_printer_service.h"
#include "core/helpers/invoice/mini_invoice_generator.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/body/invoice/pop_ups/options_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/radio_group.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/widgets/dialog/dialog_frame.h"

// Printing from the real window: the cashier's stored printer settings name
// a receipt printer (a manual network printer, drawer pulse on) and a kitchen
// printer mapped to the bakery category. Paid sales print through the
// program's own jobs onto two capture printers on the loopback network, and
// what reached each is decoded: the receipt's QR and barcode carry the
// sale's figures as the test works them out, and the kitchen ticket is the
// one drawn from the lines and the back office's settings.
class TestPrintingE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;

    static constexpr qint64 bakery = 2;

    PrintersCubit *printing() const { return BlocProvider::of<PrintersCubit>(s->fx->navigator()); }
    void sell(const QString &barcode)
    {
        const qsizetype before = s->shownLineCount();
        ACT(s->scan(barcode));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == before + 1; }, "s->shownLineCount() == before + 1"));
    }
    // F7 (cash first), then "finish" with printing.
    void payCashAndPrint(qsizetype salesBefore)
    {
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return s->openDialog<QuickPayBody>(); }, "s->openDialog<QuickPayBody>()"));
        ACT(s->click(s->tr("finishPay"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == salesBefore + 1; },
                          "s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == salesBefore + 1"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
    }
    // Every job handed over has ended.
    void awaitPrinted()
    {
        QVERIFY(waitUntil([&] { return !printing()->isPrinting() && printing()->waitingJobs() == 0; },
                          "!printing()->isPrinting() && printing()->waitingJobs() == 0"));
    }
    // The commands that put a printout on paper or open the drawer.
    static QStringList marks(const DecodedPrint &print)
    {
        QStringList out;
        for (const QString &c : print.commands)
            if (c.startsWith(QLatin1String("raster")) || c.startsWith(QLatin1String("cut")) || c.startsWith(QLatin1String("pulse")))
                out << c;
        return out;
    }
    static QString raster(QSize size) { return QStringLiteral("raster %1x%2").arg(size.width()).arg(size.height()); }
    static void comparePrinted(const QImage &printed, const QImage &rendered)
    {
        const QString differ = printedDotsDiffer(printed, rendered);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }
    // The number of the last sale the back office received.
    QString lastNumber() const
    {
        return QString::fromStdString(s->fx->server().requestsTo(InvoiceRepository::invoicePath).last().json.value("invoice_no", std::string()));
    }
    // A receipt's codes: its QR carries `cart`'s total and VAT and a time
    // from `from` to now, its barcode the number the back office stored.
    void receiptCarries(const QImage &receipt, const reckoner::Cart &cart, const QDateTime &from)
    {
        const QString differ = printed::receiptCodesDiffer(receipt, lastNumber(), cart.total(), cart.tax(), from,
                                                           QDateTime::currentDateTime(), scans.path());
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }
    QTemporaryDir scans;

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<PosSession>();
        s->fx->server().data("users")[0]["shift_id"] = nullptr; // the cashier opens the shift
    }
    void cleanup() { s.reset(); }

    // Both languages: an Arabic till prints its own receipt and ticket the same way.
    void paidSalesPrintReceiptAndKitchenTicket_data()
    {
        bothLanguages();
    }
    void paidSalesPrintReceiptAndKitchenTicket()
    {
        QFETCH(QString, language);
        LoopbackPrinter till;
        LoopbackPrinter kitchen(QStringLiteral("127.0.0.2"));

        // The store's receipt settings arrive with the start-up data: one
        // copy, kitchen tickets on the mapped printers only. The kitchen
        // printer's category is as an earlier run left it on this machine;
        // the cashier sets the rest on the settings and printers screens.
        BackOffice::Json &config = s->fx->server().data(QStringLiteral("init_data"))["invoice_config"];
        config["print_times"] = 1;
        config["print_cats"] = false;
        config["show_barcode_simple"] = true; // the sale's number as a barcode under the QR
        QVERIFY(s->fx->store.saveData(StorageKeys::printersCatId, QStringLiteral(R"({"127.0.0.2": %1})").arg(bakery)));

        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 800));
        // Kitchen printers are reached on the printers' port, which the
        // stand-in cannot hold: it listens on a free one.
        printing()->setNetworkPort(kitchen.port());
        s->signIn(true);
        s->choosePaper(QStringLiteral("80 mm"));
        s->setSwitch(QStringLiteral("openDrawer"), true);
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), till.port());
        // The store's logo is fetched a moment after the start-up data; the
        // receipts below carry it (a second or two of the cashier's work
        // after it was asked for).
        QVERIFY(waitUntil([&] { return !s->fx->server().requestsTo(QStringLiteral("/storage/logo_black.png")).isEmpty(); },
                          "!s->fx->server().requestsTo(QStringLiteral(\"/storage/logo_black.png\")).isEmpty()"));

        // A drink and two bakery products, paid in cash with printing. No
        // printer is chosen yet: the printers dialog lists the stored one.
        // Orange Juice Medium 4.17 (4.00 with its VAT, and a 5 % municipal
        // fee on its 3.48 net), White Bread Family 55.97 and Croissant
        // Small 5.00, 15 % on each of these two.
        const reckoner::Cart first{"6280000010023", "6280000010092", "6280000010115"};
        QCOMPARE(first.total(), 7429);
        QCOMPARE(first.tax(), 984);
        sell(QStringLiteral("6280000010023"));
        sell(QStringLiteral("6280000010092"));
        sell(QStringLiteral("6280000010115"));
        QDateTime paidFrom = QDateTime::currentDateTime();
        payCashAndPrint(0);
        QVERIFY(!s->printerRow(till.port()).isEmpty());
        s->saveShot(QStringLiteral("printing-choose-printer-en"));
        ACT(s->choosePrinter(till.port()));
        QVERIFY(waitUntil([&] { return printing()->isPrinting(); }, "printing()->isPrinting()"));
        awaitPrinted();
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); },
                          "!s->openDialog<DialogFrame>()")); // no failure to reprint

        // The receipt printer: the connection receipt of the first job, then
        // the receipt once, cut, and the drawer pulse after it (cash was
        // paid). The receipt opens with the store's logo; its QR carries the
        // store and the sale's figures, its barcode the sale's number.
        DecodedPrint till1 = decodeEscPos(till.received);
        QVERIFY2(till1.error.isEmpty(), qPrintable(till1.error));
        QCOMPARE(till1.rasters.size(), 2);
        QCOMPARE(marks(till1), (QStringList{raster(till1.rasters[0]), "cut full", raster(till1.rasters[1]), "cut full",
                                            "pulse pin2 51 48"}));
        QCOMPARE(till1.rasters[1].width(), 576);
        const QImage receipt = till1.image.copy(0, till1.rasters[0].height(), 576, till1.rasters[1].height());
        receiptCarries(receipt, first, paidFrom);
        if (QTest::currentTestFailed())
            return;
        const QString logo = printed::logoOnTopDiffers(receipt);
        QVERIFY2(logo.isEmpty(), qPrintable(logo));
        QCOMPARE(till.statusRequests, 2); // each write confirmed by the printer

        // The kitchen printer: one ticket, of the bakery lines only (the
        // bread and the croissant, one each), partly cut, no pulse. It is
        // drawn here from the sale's head (number, date, customer, order
        // number and type) as the back office received it, the bakery
        // category and the back office's settings.
        BackOffice::Json &catalogue = s->fx->server().data(QStringLiteral("products"));
        Category category;
        for (const auto &p : catalogue)
            if (p.value("barcode", std::string()) == "6280000010115")
                category = Category::fromJson(p["categories"][0]);
        QCOMPARE(category.id, std::optional<qint64>(bakery));
        const BackOffice::Json post = s->fx->server().requestsTo(InvoiceRepository::invoicePath).last().json;
        const Invoice sale = printed::saleHeadOf(post);
        const QList<Product> bakeryLines{printed::catalogueProduct(s->fx->server(), QStringLiteral("6280000010092")),
                                         printed::catalogueProduct(s->fx->server(), QStringLiteral("6280000010115"))};
        const QImage ticket = ESCPrinterService::decodeReceipt(
            MiniInvoiceGenerator::generateMiniInvoice(category, sale, PrinterPaper::mm80, bakeryLines,
                                                      printed::receiptSwitches(s->fx->server()), printed::ticketData(s->fx->server())),
            576);
        const DecodedPrint kitchen1 = decodeEscPos(kitchen.received);
        QVERIFY2(kitchen1.error.isEmpty(), qPrintable(kitchen1.error));
        QCOMPARE(marks(kitchen1), (QStringList{raster(ticket.size()), "cut partial"}));
        comparePrinted(kitchen1.image, ticket);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(kitchen.connections, 1);

        // A second sale, a drink only, with the drawer switch now off: the
        // chosen printer prints at once, without a dialog or a connection
        // receipt and without a pulse; the kitchen gets nothing. The switch
        // is turned off in the settings screen.
        s->setSwitch(QStringLiteral("openDrawer"), false);
        till.received.clear();
        kitchen.received.clear();
        // Apple Juice Large, 4.52 and 15 % on it.
        const reckoner::Cart second{"6280000010030"};
        QCOMPARE(second.total(), 520);
        sell(QStringLiteral("6280000010030"));
        paidFrom = QDateTime::currentDateTime();
        payCashAndPrint(1);
        QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
        awaitPrinted();
        QVERIFY(!s->openDialog<Printers>());
        const DecodedPrint till2 = decodeEscPos(till.received);
        QVERIFY2(till2.error.isEmpty(), qPrintable(till2.error));
        QCOMPARE(till2.rasters.size(), 1);
        QCOMPARE(marks(till2), (QStringList{raster(till2.rasters[0]), "cut full"}));
        receiptCarries(till2.image, second, paidFrom);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(kitchen.received.isEmpty());
        QCOMPARE(kitchen.connections, 1);
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));

        // F9 ("select printer") with the drawer switch on opens the printers
        // dialog and not the drawer: the next cash sale's receipt is followed
        // by its one pulse and nothing came before it.
        s->setSwitch(QStringLiteral("openDrawer"), true);
        till.received.clear();
        s->press(Qt::Key_F9);
        QVERIFY(waitUntil([&] { return s->openDialog<Printers>(); }, "s->openDialog<Printers>()"));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !s->openDialog<Printers>(); }, "!s->openDialog<Printers>()"));
        sell(QStringLiteral("6280000010030"));
        paidFrom = QDateTime::currentDateTime();
        payCashAndPrint(2);
        QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
        awaitPrinted();
        const DecodedPrint till3 = decodeEscPos(till.received);
        QVERIFY2(till3.error.isEmpty(), qPrintable(till3.error));
        QCOMPARE(till3.rasters.size(), 1);
        QCOMPARE(marks(till3), (QStringList{raster(till3.rasters[0]), "cut full", "pulse pin2 51 48"}));
        receiptCarries(till3.image, second, paidFrom);
    }

    // A reprint is the original receipt: sales with the store's offer and a
    // scale's price label, with options and an invoice discount, and paid
    // in cash and by card are printed as they are paid; each printed again
    // from the invoice list (the back office's rows of the shift) prints
    // the very same dots, read back from what the printer received.
    void reprintsAreTheOriginalReceipts_data() { bothLanguages(); }
    void reprintsAreTheOriginalReceipts()
    {
        QFETCH(QString, language);
        LoopbackPrinter till;
        BackOffice::Json &config = s->fx->server().data(QStringLiteral("init_data"))["invoice_config"];
        config["print_times"] = 1;
        config["print_cats"] = false;
        config["show_simple_sub_total"] = true;
        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 800));
        s->signIn(true);
        s->choosePaper(QStringLiteral("80 mm"));
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), till.port());

        // The receipt of the last job: its one raster (after the connection
        // receipt of a first job).
        const auto lastReceipt = [&]() -> QImage {
            const DecodedPrint print = decodeEscPos(till.received);
            if (!print.error.isEmpty() || print.rasters.isEmpty())
                return QImage();
            const QSize last = print.rasters.last();
            return print.image.copy(0, print.image.height() - last.height(), last.width(), last.height());
        };
        QMap<QString, QImage> originals;

        // Whole Chicken Small under the store's 5.00 offer on its category
        // and a scale's price label of 9.75: cash, the printer chosen.
        sell(QStringLiteral("6280000010313"));
        sell(QStringLiteral("27200010009757"));
        payCashAndPrint(0);
        ACT(s->choosePrinter(till.port()));
        QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
        awaitPrinted();
        originals.insert(lastNumber(), lastReceipt());

        // Apple Juice Large and an Arabic Coffee of the third size (its
        // option raises the price), 10 % off the invoice in the pay dialog.
        till.received.clear();
        sell(QStringLiteral("6280000010030"));
        ACT(s->scan(QStringLiteral("6280000011778")));
        OptionsPopUp *options = nullptr;
        QVERIFY(waitUntil([&] { return (options = s->openDialog<OptionsPopUp>()); },
                          "(options = s->openDialog<OptionsPopUp>())"));
        auto *sizes = options->findChild<RadioGroup *>();
        QVERIFY(sizes);
        ACT(s->click(sizes->tiles()[2]->text(), QAccessible::RadioButton));
        ACT(s->click(s->tr("add_options"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 2; }, "s->shownLineCount() == 2"));
        ACT(s->pressToPay(Qt::Key_F8));
        QVERIFY(waitUntil([&] { return s->dialogNamed(QStringLiteral("payDialogBody")); },
                          "s->dialogNamed(QStringLiteral(\"payDialogBody\"))"));
        ACT(s->fill(s->tr("discountRate"), QStringLiteral("10")));
        ACT(s->click(s->tr("pay"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 2; },
                          "s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 2"));
        QVERIFY(s->fx->server().requestsTo(InvoiceRepository::invoicePath).last().json.value("discount", 0.0) > 0);
        QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
        awaitPrinted();
        originals.insert(lastNumber(), lastReceipt());

        // Croissant Small and Orange Juice Medium: 2.00 in cash, the rest by card.
        till.received.clear();
        sell(QStringLiteral("6280000010115"));
        sell(QStringLiteral("6280000010023"));
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return s->openDialog<QuickPayBody>(); }, "s->openDialog<QuickPayBody>()"));
        ACT(s->fill(s->tr("cash"), QStringLiteral("2")));
        ACT(s->fill(s->tr("approval_code"), QStringLiteral("123456")));
        ACT(s->click(s->tr(QStringLiteral("finishPay")), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 3; },
                          "s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 3"));
        QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
        awaitPrinted();
        originals.insert(lastNumber(), lastReceipt());
        QCOMPARE(originals.size(), 3);

        // Each printed again from the shift's invoice list.
        for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
            QVERIFY2(!it.value().isNull(), qPrintable(it.key()));
            till.received.clear();
            s->drawerEntry(QStringLiteral("offlineInvoices"));
            QVERIFY(waitUntil([&] { return s->listedInvoices().size() == 3; },
                              "s->listedInvoices().size() == 3")); // the back office's rows
            ACT(s->clickCell(it.key(), InvoiceListModel::Print));
            QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
            awaitPrinted();
            const QImage again = lastReceipt();
            if (again != it.value()) {
                again.save(scans.filePath(QStringLiteral("reprint-%1.png").arg(it.key())));
                it.value().save(scans.filePath(QStringLiteral("original-%1.png").arg(it.key())));
            }
            QVERIFY2(again == it.value(), qPrintable(QStringLiteral("the reprint of %1 differs from its receipt (%2)")
                                                        .arg(it.key(), scans.path())));
            QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        }
    }

    // A receipt printer and a kitchen printer on a port of its own, as the
    // printers screen stores them; carts of a drink and a bakery product,
    // paid in cash and then in cash and card. Each sale prints its receipt
    // and its bakery ticket, and the program is still there and answering
    // once every printer connection has closed (the kitchen ticket's
    // connection used to be deleted inside its own signal and took the
    // window down in optimised builds). Both languages.
    void mixedCartsPrintOnBothPrintersAndTheTillGoesOn_data() { bothLanguages(); }
    void mixedCartsPrintOnBothPrintersAndTheTillGoesOn()
    {
        QFETCH(QString, language);
        LoopbackPrinter till;
        LoopbackPrinter kitchen(QStringLiteral("127.0.0.2"));
        BackOffice::Json &config = s->fx->server().data(QStringLiteral("init_data"))["invoice_config"];
        config["print_times"] = 1;
        config["print_cats"] = false;
        config["show_barcode_simple"] = true;
        QVERIFY(s->fx->store.saveData(StorageKeys::printersCatId,
                                          QStringLiteral(R"({"127.0.0.2:%1": %2})").arg(kitchen.port()).arg(bakery)));
        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 800));
        s->signIn(true);
        s->choosePaper(QStringLiteral("80 mm"));
        s->setSwitch(QStringLiteral("openDrawer"), true);
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), till.port());

        // Cash: the printers dialog offers the stored printer; the cashier picks it.
        sell(QStringLiteral("6280000010023"));
        sell(QStringLiteral("6280000010092"));
        QDateTime paidFrom = QDateTime::currentDateTime();
        ACT(s->pressToPay(Qt::Key_F7));
        ACT(s->click(s->tr(QStringLiteral("finishPay")), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 1; },
                          "s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 1"));
        ACT(s->choosePrinter(till.port()));
        QVERIFY(waitUntil([&] { return kitchen.closed == 1 && till.closed == till.connections && till.connections > 0; },
                          "kitchen.closed == 1 && till.closed == till.connections && till.connections > 0"));
        awaitPrinted();
        const DecodedPrint first = decodeEscPos(till.received);
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QCOMPARE(first.rasters.size(), 2);
        QCOMPARE(marks(first), (QStringList{raster(first.rasters[0]), "cut full", raster(first.rasters[1]), "cut full",
                                            "pulse pin2 51 48"}));
        receiptCarries(first.image.copy(0, first.rasters[0].height(), 576, first.rasters[1].height()),
                       reckoner::Cart{"6280000010023", "6280000010092"}, paidFrom);
        if (QTest::currentTestFailed())
            return;
        DecodedPrint ticket = decodeEscPos(kitchen.received);
        QVERIFY2(ticket.error.isEmpty(), qPrintable(ticket.error));
        QCOMPARE(ticket.rasters.size(), 1);
        QCOMPARE(marks(ticket).mid(1), QStringList{"cut partial"});

        // Still answering: the next cart goes in, paid 2.00 in cash and the
        // rest by card, printed at once on the chosen printer.
        till.received.clear();
        kitchen.received.clear();
        sell(QStringLiteral("6280000010115"));
        sell(QStringLiteral("6280000010030"));
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return s->openDialog<QuickPayBody>(); }, "s->openDialog<QuickPayBody>()"));
        QVERIFY(waitUntil([&] { return s->focused() && s->openDialog<QuickPayBody>()->isAncestorOf(s->focused()); },
                          "s->focused() && s->openDialog<QuickPayBody>()->isAncestorOf(s->focused())"));
        ACT(s->fill(s->tr("cash"), QStringLiteral("2")));
        // Without a card terminal the cashier types the card slip's approval code.
        ACT(s->fill(s->tr("approval_code"), QStringLiteral("123456")));
        paidFrom = QDateTime::currentDateTime();
        ACT(s->click(s->tr(QStringLiteral("finishPay")), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 2; },
                          "s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == 2"));
        const BackOffice::Json split = s->fx->server().requestsTo(InvoiceRepository::invoicePath).last().json;
        // Croissant Small 5.00 and Apple Juice Large 4.52, 15 % added to
        // each: 5.75 + 5.20 = 10.95, of which 8.95 by card.
        QCOMPARE((reckoner::Cart{"6280000010115", "6280000010030"}.total()), 1095);
        QCOMPARE(std::llround(split["total"].get<double>() * 100), 1095);
        QCOMPARE(split["payments"].size(), size_t(2));
        QCOMPARE(std::llround(split["payments"][0]["amount"].get<double>() * 100), 200);
        QCOMPARE(std::llround(split["payments"][1]["amount"].get<double>() * 100), 895);
        QVERIFY(waitUntil([&] { return kitchen.closed == 2 && till.closed == till.connections; },
                          "kitchen.closed == 2 && till.closed == till.connections"));
        awaitPrinted();
        const DecodedPrint second = decodeEscPos(till.received);
        QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
        QCOMPARE(second.rasters.size(), 1);
        QCOMPARE(marks(second), (QStringList{raster(second.rasters[0]), "cut full", "pulse pin2 51 48"}));
        receiptCarries(second.image, reckoner::Cart{"6280000010115", "6280000010030"}, paidFrom);
        if (QTest::currentTestFailed())
            return;
        ticket = decodeEscPos(kitchen.received);
        QVERIFY2(ticket.error.isEmpty(), qPrintable(ticket.error));
        QCOMPARE(ticket.rasters.size(), 1);
        QCOMPARE(marks(ticket).mid(1), QStringList{"cut partial"});
        QCOMPARE(kitchen.connections, 2);
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); },
                          "!s->openDialog<DialogFrame>()")); // no failure told

        // Every connection has closed; the window still takes a scan.
        QVERIFY(s->fx->app->window()->isVisible());
        sell(QStringLiteral("6280000010023"));
        QCOMPARE(s->shownLineCount(), 1);
    }
};

QTEST_MAIN(TestPrintingE2E)
#include "tst_printing_e2e_xvfb.moc"
