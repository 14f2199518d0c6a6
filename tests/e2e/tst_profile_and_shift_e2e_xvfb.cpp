#include "awaiting.h"
#include "pos_session.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "../printing/escpos_test_decoder.h"
#include "../printing/loopback_printer.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/helpers/invoice/todays_sales.h"
#include "html_snapshot/html_snapshot.h"
#include "printing/esc_printer_service.h"
#include "core/repository/invoice_repository.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/auth/change_password.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"

// The cashier's own roads through the app bar, with the mouse, in both
// languages: the profile menu (change the password, look at refused sales,
// sign out), the day's sales with their printed report, and closing the
// shift by typing the counted cash.
class TestProfileAndShiftE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;

    bool onSalesScreen() const { return s->home() && s->home()->currentBody() == s->home()->homeBody(); }
    QString typedIn(const QString &field) const
    {
        auto *line = qobject_cast<QLineEdit *>(s->input(field));
        return line ? line->text() : QStringLiteral("<no field>");
    }

    // One product by the scanner, F7 (cash first), "finish" with printing;
    // `qr` is the receipt's QR as zbarimg reads it from what reached the
    // printer (`scan`: a folder for the picture).
    void sellAndPrint(const QString &barcode, qsizetype salesBefore, LoopbackPrinter &till, const QString &scan, QString &qr)
    {
        const qsizetype lines = s->shownLineCount();
        ACT(s->scan(barcode));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == lines + 1; }, "s->shownLineCount() == lines + 1"));
        till.received.clear();
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return s->openDialog<QuickPayBody>(); }, "s->openDialog<QuickPayBody>()"));
        ACT(s->click(s->tr("finishPay"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == salesBefore + 1; },
                          "s->fx->server().requestsTo(InvoiceRepository::invoicePath).size() == salesBefore + 1"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        PrintersCubit *printing = BlocProvider::of<PrintersCubit>(s->fx->navigator());
        QVERIFY(printing);
        // The first receipt of a session asks for its printer.
        QVERIFY(waitUntil([&] { return printing->isPrinting() || !till.received.isEmpty() || s->openDialog<Printers>(); },
                          "printing->isPrinting() || !till.received.isEmpty() || s->openDialog<Printers>()"));
        if (s->openDialog<Printers>())
            ACT(s->choosePrinter(till.port()));
        QVERIFY(waitUntil([&] { return !printing->isPrinting() && printing->waitingJobs() == 0 && !till.received.isEmpty(); },
                          "!printing->isPrinting() && printing->waitingJobs() == 0 && !till.received.isEmpty()"));
        const DecodedPrint print = decodeEscPos(till.received);
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        qr = decodeCodes(print.image, scan).join(QLatin1Char('\n'));
    }

    static void languages_data()
    {
        bothLanguages();
    }

private Q_SLOTS:
    void init() { s = std::make_unique<PosSession>(); }
    void cleanup() { s.reset(); }

    void profileMenuRoads_data() { languages_data(); }
    void profileMenuRoads()
    {
        QFETCH(QString, language);
        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 720));
        s->signIn(false);

        // Change password, then cancel: back on the sales screen, and the
        // next visit starts with empty fields.
        s->openProfileMenu(language);
        s->saveShot("profile-menu-" + language);
        ACT(s->click(s->tr("change_password")));
        QVERIFY(waitUntil([&] { return qobject_cast<ChangePassword *>(s->home()->currentBody()); },
                          "qobject_cast<ChangePassword *>(s->home()->currentBody())"));
        ACT(s->fill(s->tr("old_password"), SignInFixture::demoPassword));
        ACT(s->click(s->tr("cancel"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return onSalesScreen(); }, "onSalesScreen()"));
        s->openProfileMenu(language);
        ACT(s->click(s->tr("change_password")));
        QVERIFY(waitUntil([&] { return qobject_cast<ChangePassword *>(s->home()->currentBody()); },
                          "qobject_cast<ChangePassword *>(s->home()->currentBody())"));
        QVERIFY(waitUntil([&] { return typedIn(s->tr("old_password")) == QString(); },
                          "typedIn(s->tr(\"old_password\")) == QString()"));

        // A change that the back office accepts returns to the sales screen.
        const QString fresh = QStringLiteral("fresh-pass-4567");
        ACT(s->fill(s->tr("old_password"), SignInFixture::demoPassword));
        ACT(s->fill(s->tr("new_password"), fresh));
        ACT(s->fill(s->tr("conf_password"), fresh));
        s->saveShot("change-password-" + language);
        ACT(s->click(s->tr("change_password"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return onSalesScreen(); }, "onSalesScreen()"));
        QCOMPARE(QString::fromStdString(s->fx->server().data("users")[0]["password"].get<std::string>()), fresh);

        // The refused sales: none; Escape closes the list.
        s->openProfileMenu(language);
        ACT(s->click(s->tr("refusedInvoices")));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("noRefusedInvoices")); },
                          "s->sees(s->tr(\"noRefusedInvoices\"))"));
        s->saveShot("refused-sales-empty-" + language);
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));

        // Sign out from the profile menu, after saying yes to the question
        // that counts what is lost and what stays (nothing parked, nothing queued).
        s->signOut(0, 0);
    }

    // On an open shift the cashier sells, signs out, signs in again and sells
    // once more, each sale paid in cash by quick pay and its receipt printed.
    // The start-up data still says "inv-1042": the sales are inv-1043 for
    // 4.17 (the juice: 4.00 with its VAT, and a 5 % municipal fee on top of
    // the 3.48 net) and inv-1044 for 32.00 (the oranges: 28.00 with the fee
    // in it, and the 15 % VAT of the 26.67 net, 4.00, on top),
    // two sales on the back office, and each receipt's QR (read back by
    // zbarimg) is its own sale's: the back office's QR of that number, with
    // that sale's total. Both languages.
    void signOutAndInOnAnOpenShiftSellsTwice_data() { languages_data(); }
    void signOutAndInOnAnOpenShiftSellsTwice()
    {
        QFETCH(QString, language);
        QVERIFY2(zbarimgInstalled(), "zbarimg (zbar-tools) is needed to read codes back");
        LoopbackPrinter till;
        BackOffice::Json &config = s->fx->server().data(QStringLiteral("init_data"))["invoice_config"];
        config["print_times"] = 1;
        config["print_cats"] = false;
        QTemporaryDir scans;
        // The total written in a QR (its tag 4).
        const auto qrTotal = [](const QString &qr) { return zatcaFields(qr).value(3); };
        // The QR the back office made for the sale of that number.
        const auto storedQr = [&](const QString &number) {
            for (const auto &sale : s->fx->server().data("invoices"))
                if (sale.value("invoice_no", std::string()) == number.toStdString()) {
                    const QString qr = QString::fromStdString(sale.value("new_qr", std::string()));
                    return qr.mid(qr.lastIndexOf(QLatin1Char(',')) + 1);
                }
            return QStringLiteral("<no such sale>");
        };

        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 800));
        s->signIn(false); // the demo cashier's shift is open
        s->choosePaper(QStringLiteral("80 mm"));
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), till.port());
        QString first;
        sellAndPrint(QStringLiteral("6280000010023"), 0, till, scans.path(), first);
        if (QTest::currentTestFailed())
            return;

        s->signOut(0, 0);
        s->signIn(false);
        QString second;
        sellAndPrint(QStringLiteral("6280000011235"), 1, till, scans.path(), second);
        if (QTest::currentTestFailed())
            return;

        QStringList numbers;
        for (const auto &sale : s->fx->server().data("invoices"))
            numbers << QString::fromStdString(sale.value("invoice_no", std::string()));
        QCOMPARE(numbers, (QStringList{"inv-1043", "inv-1044"}));
        const BackOffice::Json &reuses = s->fx->server().data(QStringLiteral("invoice_reuses"));
        QVERIFY2(!reuses.is_array() || reuses.empty(), reuses.dump().c_str());
        QCOMPARE(first, storedQr(QStringLiteral("inv-1043")));
        QCOMPARE(second, storedQr(QStringLiteral("inv-1044")));
        QCOMPARE(qrTotal(first), QStringLiteral("4.17"));
        QCOMPARE(qrTotal(second), QStringLiteral("32.00"));
    }

    void todaysSalesReportAndCloseShift_data() { languages_data(); }
    void todaysSalesReportAndCloseShift()
    {
        QFETCH(QString, language);
        LoopbackPrinter till;
        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 720));
        s->signIn(false);
        s->choosePaper(QStringLiteral("80 mm"));
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), till.port());

        // The day's sales from the app bar, and their report printed on the
        // printer chosen in the dialog that asks for one.
        ACT(s->click(s->tr("todaySales"), QAccessible::Button));
        TodaysSales *report = nullptr;
        QVERIFY(waitUntil([&] { return (report = s->openDialog<TodaysSales>()); },
                          "(report = s->openDialog<TodaysSales>())"));
        QVERIFY(waitUntil([&] { return report->rows().size() >= 3; }, "report->rows().size() >= 3"));
        s->saveShot("todays-sales-" + language);
        ACT(s->click(s->tr("print"), QAccessible::Button));
        // The till's printer among what the scan finds (other tests' printers
        // may be listening on this machine too).
        ACT(s->choosePrinter(till.port()));
        QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
        PrintersCubit *printing = BlocProvider::of<PrintersCubit>(s->fx->navigator());
        QVERIFY(waitUntil([&] { return !printing->isPrinting() && printing->waitingJobs() == 0; },
                          "!printing->isPrinting() && printing->waitingJobs() == 0"));
        // What reached the paper last is the report of the cashier's open
        // shift as the back office holds it (open cash 500.00, 240.00 in
        // cash and 175.50 by Mada, 20.00 of cash expenses), with the back
        // office's start-up data and logo, as the browser draws it (the
        // connection receipt came before it).
        const std::optional<qint64> shiftId = s->openShiftAtBackOffice();
        QVERIFY(shiftId);
        BackOffice::Json totals;
        for (const auto &shift : s->fx->server().data(QStringLiteral("shifts")))
            if (shift.value("id", qint64(-1)) == *shiftId)
                totals = BackOffice::Json{{"open_cash", shift["open_cash"]},
                                          {"cashSales", shift["cashSales"]},
                                          {"totalSales", shift["totalSales"]},
                                          {"returnTotalSales", shift["returnTotalSales"]},
                                          {"totalCashBox", 500.0 + 240.0 - 20.0},
                                          {"salesFutures", shift["salesFutures"]},
                                          {"cashExpenses", shift["cashExpenses"]},
                                          {"methods", shift["methods"]}};
        QCOMPARE(totals.value("open_cash", 0.0), 500.0);
        QCOMPARE(totals.value("cashSales", 0.0), 240.0);
        QCOMPARE(totals.value("cashExpenses", 0.0), 20.0);
        QFile logo(BackOffice::dataDir() + QStringLiteral("/logo_black.png"));
        QVERIFY(logo.open(QIODevice::ReadOnly));
        QFuture<QByteArray> page = HtmlSnapshot::instance().contentToImage(
            getTodaysSales(Sales::fromJson(totals), Init::fromJson(s->fx->server().data(QStringLiteral("init_data"))),
                           QString::fromLatin1(logo.readAll().toBase64()), QDate::currentDate()),
            576);
        QVERIFY(waitUntil([&] { return page.isFinished(); }, "page.isFinished()"));
        const DecodedPrint expected = decodeEscPos(ESCPrinterService(page.result()).bytes(PrinterPaper::mm80));
        const DecodedPrint printed = decodeEscPos(till.received);
        QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
        QVERIFY(expected.image.height() > 300 && printed.image.height() > expected.image.height());
        QCOMPARE(printed.image.copy(0, printed.image.height() - expected.image.height(), 576, expected.image.height()),
                 expected.image);

        // Close the shift by typing the counted cash.
        QVERIFY(waitUntil([&] { return s->openDialog<TodaysSales>(); }, "s->openDialog<TodaysSales>()"));
        ACT(s->click(s->tr("close_today_sales"), QAccessible::Button));
        ACT(s->fill(s->tr("totalCash"), QStringLiteral("150")));
        s->saveShot("close-shift-" + language);
        ACT(s->click(s->tr("close_today_sales"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !s->openShiftAtBackOffice(); }, "!s->openShiftAtBackOffice()"));
        const auto closes = s->fx->server().requestsTo(QStringLiteral("/app/close-shift"));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(closes[0].json["close_cash"].get<double>(), 150.0);

        // A new shift is asked for at once and opened with the mouse: the
        // back office holds it, with the 200 typed, and the question is gone.
        QVERIFY(waitUntil([&] { return s->asksForShift(); }, "s->asksForShift()"));
        ACT(s->fill(s->tr("open_box_amount"), QStringLiteral("200")));
        ACT(s->click(s->tr("open"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->openShiftAtBackOffice().has_value(); }, "s->openShiftAtBackOffice().has_value()"));
        QVERIFY(waitUntil([&] { return !s->asksForShift(); }, "!s->asksForShift()"));
        for (const auto &shift : s->fx->server().data(QStringLiteral("shifts")))
            if (shift.value("id", qint64(-1)) == *s->openShiftAtBackOffice())
                QCOMPARE(shift["open_cash"].get<double>(), 200.0);
    }
};

QTEST_MAIN(TestProfileAndShiftE2E)
#include "tst_profile_and_shift_e2e_xvfb.moc"
