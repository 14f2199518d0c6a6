#include "pos_session.h"

#include "../printing/escpos_test_decoder.h"
#include "../printing/loopback_printer.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/helpers/invoice/todays_sales.h"
#include "html_snapshot/html_snapshot.h"
#include "printing/esc_printer_service.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/printers_repo.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/auth/change_password.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/screens/home/widgets/print_routing.h"
#include "ui/widgets/dialog/dialog_frame.h"

// The cashier's own roads through the app bar, with the mouse, in both
// languages: the profile menu (change the password, look at refused sales,
// sign out), the day's sales with their printed report, and closing the
// shift by typing the counted cash.
class TestProfileAndShiftE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;

    QString userName(const QString &language) const
    {
        return language == QLatin1String("ar") ? QStringLiteral("أمين الصندوق") : QStringLiteral("Demo Cashier");
    }
    bool onSalesScreen() const { return s->home() && s->home()->currentBody() == s->home()->homeBody(); }
    QString typedIn(const QString &field) const
    {
        auto *line = qobject_cast<QLineEdit *>(s->input(field));
        return line ? line->text() : QStringLiteral("<no field>");
    }
    void openProfileMenu(const QString &language)
    {
        ACT(s->click(userName(language)));
        QTRY_VERIFY2(s->sees(s->tr("change_password")), "the profile menu did not open");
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
        openProfileMenu(language);
        s->saveShot("profile-menu-" + language);
        ACT(s->click(s->tr("change_password")));
        QTRY_VERIFY(qobject_cast<ChangePassword *>(s->home()->currentBody()));
        ACT(s->fill(s->tr("old_password"), SignInFixture::demoPassword));
        ACT(s->click(s->tr("cancel"), QAccessible::Button));
        QTRY_VERIFY(onSalesScreen());
        openProfileMenu(language);
        ACT(s->click(s->tr("change_password")));
        QTRY_VERIFY(qobject_cast<ChangePassword *>(s->home()->currentBody()));
        QTRY_COMPARE(typedIn(s->tr("old_password")), QString());

        // A change that the back office accepts returns to the sales screen.
        const QString fresh = QStringLiteral("fresh-pass-4567");
        ACT(s->fill(s->tr("old_password"), SignInFixture::demoPassword));
        ACT(s->fill(s->tr("new_password"), fresh));
        ACT(s->fill(s->tr("conf_password"), fresh));
        s->saveShot("change-password-" + language);
        ACT(s->click(s->tr("change_password"), QAccessible::Button));
        QTRY_VERIFY_WITH_TIMEOUT(onSalesScreen(), 60000);
        QCOMPARE(QString::fromStdString(s->fx->server().data("users")[0]["password"].get<std::string>()), fresh);

        // The refused sales: none; Escape closes the list.
        openProfileMenu(language);
        ACT(s->click(s->tr("refusedInvoices")));
        QTRY_VERIFY(s->sees(s->tr("noRefusedInvoices")));
        s->saveShot("refused-sales-empty-" + language);
        ACT(s->press(Qt::Key_Escape));
        QTRY_VERIFY(!s->openDialog<DialogFrame>());

        // Sign out from the profile menu, after saying yes to the question
        // that counts what is lost and what stays (nothing parked, nothing queued).
        openProfileMenu(language);
        ACT(s->click(s->tr("logout")));
        QTRY_VERIFY(s->sees(s->tr("signOutConfirm").arg(QStringLiteral("0"), QStringLiteral("0"))));
        ACT(s->click(s->tr("yes"), QAccessible::Button));
        QTRY_COMPARE_WITH_TIMEOUT(s->fx->routes(), QStringList{"/LoginScreen"}, 60000);
    }

    void todaysSalesReportAndCloseShift_data() { languages_data(); }
    void todaysSalesReportAndCloseShift()
    {
        QFETCH(QString, language);
        LoopbackPrinter till;
        QVERIFY(InvoiceRepository().savePaperSize(PaperSize::mm80));
        QVERIFY(PrintersRepo().saveNetworkPrinter(QStringLiteral("127.0.0.1:%1").arg(till.port())));
        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 720));
        s->signIn(false);

        // The day's sales from the app bar, and their report printed on the
        // printer chosen in the dialog that asks for one.
        ACT(s->click(s->tr("todaySales"), QAccessible::Button));
        TodaysSales *report = nullptr;
        QTRY_VERIFY((report = s->openDialog<TodaysSales>()));
        QTRY_VERIFY_WITH_TIMEOUT(report->rows().size() >= 3, 60000);
        s->saveShot("todays-sales-" + language);
        ACT(s->click(s->tr("print"), QAccessible::Button));
        // The till's printer among what the scan finds (other tests' printers
        // may be listening on this machine too).
        ACT(s->choosePrinter(till.port()));
        QTRY_VERIFY_WITH_TIMEOUT(!till.received.isEmpty(), 60000);
        PrintersCubit *printing = BlocProvider::of<PrintersCubit>(s->fx->navigator());
        QTRY_VERIFY_WITH_TIMEOUT(!printing->isPrinting() && printing->waitingJobs() == 0, 60000);
        // What reached the paper last is the report of these sales as the
        // browser draws it (the connection receipt came before it).
        const DrawerCubit *drawer = s->home()->holders()->drawerCubit();
        QVERIFY(drawer && drawer->sales());
        const ReceiptData data = receiptDataFrom(s->panel());
        QFuture<QByteArray> page =
            HtmlSnapshot::instance().contentToImage(getTodaysSales(*drawer->sales(), data.init, data.logoBase64), 576);
        QTRY_VERIFY_WITH_TIMEOUT(page.isFinished(), 60000);
        const DecodedPrint expected = decodeEscPos(ESCPrinterService(page.result()).bytes(PrinterPaper::mm80));
        const DecodedPrint printed = decodeEscPos(till.received);
        QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
        QVERIFY(expected.image.height() > 300 && printed.image.height() > expected.image.height());
        QCOMPARE(printed.image.copy(0, printed.image.height() - expected.image.height(), 576, expected.image.height()),
                 expected.image);

        // Close the shift by typing the counted cash.
        QTRY_VERIFY(s->openDialog<TodaysSales>());
        ACT(s->click(s->tr("close_today_sales"), QAccessible::Button));
        ACT(s->fill(s->tr("totalCash"), QStringLiteral("150")));
        s->saveShot("close-shift-" + language);
        ACT(s->click(s->tr("close_today_sales"), QAccessible::Button));
        QTRY_VERIFY_WITH_TIMEOUT(!HomeScreen::userHasShift(), 60000);
        const auto closes = s->fx->server().requestsTo(QStringLiteral("/app/close-shift"));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(closes[0].json["close_cash"].get<double>(), 150.0);

        // A new shift is asked for at once and opened with the mouse.
        ACT(s->fill(s->tr("open_box_amount"), QStringLiteral("200")));
        ACT(s->click(s->tr("open"), QAccessible::Button));
        QTRY_VERIFY_WITH_TIMEOUT(HomeScreen::userHasShift(), 60000);
    }
};

QTEST_MAIN(TestProfileAndShiftE2E)
#include "tst_profile_and_shift_e2e_xvfb.moc"
