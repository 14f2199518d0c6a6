#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "../layout/layout_faults.h"
#include "../printing/escpos_test_decoder.h"
#include "../printing/loopback_printer.h"
#include "awaiting.h"
#include "pos_session.h"
#include "printed_receipt.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/products/products_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/pricing/money.h"
#include "core/repository/invoice_repository.h"
#include "ui/screens/home/app_bar/drawer_icon.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/drawer/drawer_item.h"
#include "ui/screens/home/drawer/my_drawer.h"
#include "ui/screens/home/drawer_screens/app_settings/app_settings_screen.h"
#include "ui/screens/home/drawer_screens/invoice_settings/invoice_settings_screen.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/screens/home/drawer_screens/todays_sales/todays_sales.h"
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"
#include "ui/screens/home/drawer_screens/widgets/settings_item.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_body.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"

// The back office of the day in the real window on a real X server, against
// the local back office over TLS: through the drawer the cashier changes a
// setting and sees it on the selling screen, finds a sale in the shift's
// list and reprints it, pays part of a customer's credit invoice and
// closes the shift. Screenshots of every screen, English and Arabic.
class TestBackOfficeE2E : public QObject
{
    Q_OBJECT
    std::unique_ptr<PosSession> s;
    SignInFixture *fx = nullptr;

    void saveShot(const QString &name)
    {
        s->saveShot(name);
    }
    double panelShare() const
    {
        HomeBody *body = s->home()->homeBody();
        return double(body->invoicePanel()->width()) / (body->invoicePanel()->width() + body->productsPane()->width());
    }

    void signInAndOpenShift()
    {
        s->signIn(true);
    }

    // One sale of the new shift, scanned and paid in cash without printing; its number.
    void sellOne(QString &number)
    {
        const qsizetype before = fx->server().requestsTo(InvoiceRepository::invoicePath).size();
        ACT(s->scan(QStringLiteral("6280000010023")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return s->openDialog<QuickPayBody>(); }, "s->openDialog<QuickPayBody>()"));
        ACT(s->click(s->tr("finish_wo_printing"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return fx->server().requestsTo(InvoiceRepository::invoicePath).size() == before + 1; },
                          "fx->server().requestsTo(InvoiceRepository::invoicePath).size() == before + 1"));
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        // Its number as the back office stored it.
        const Json sale = fx->server().requestsTo(InvoiceRepository::invoicePath).last().json;
        QVERIFY(sale.contains("invoice_no") && sale["invoice_no"].is_string());
        number = QString::fromStdString(sale["invoice_no"].get<std::string>());
    }

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<PosSession>();
        fx = s->fx.get();
        fx->server().data("users")[0]["shift_id"] = nullptr;
    }
    void cleanup()
    {
        fx = nullptr;
        s.reset();
    }

    void walkTheDrawer_data()
    {
        bothLanguages();
    }
    void walkTheDrawer()
    {
        QFETCH(QString, language);
        // The receipt printer on the loopback network, set up on the
        // printers screen; the back office's receipts print once, with the
        // sale's number as a barcode.
        LoopbackPrinter till;
        QTemporaryDir scans;
        BackOffice::Json &config = fx->server().data(QStringLiteral("init_data"))["invoice_config"];
        config["print_times"] = 1;
        config["show_barcode_simple"] = true;
        s->start("/LoginScreen", language, QSize(1280, 720));
        signInAndOpenShift();
        s->choosePaper(QStringLiteral("80 mm"));
        s->addNetworkPrinter(QStringLiteral("127.0.0.1"), till.port());

        // A setting changed in the drawer's app settings shows on the selling screen.
        const double before = panelShare();
        s->drawerEntry(QStringLiteral("appSettings"));
        QVERIFY(qobject_cast<AppSettingsScreen *>(s->home()->currentBody()));
        saveShot("back-office-app-settings-" + language);
        ACT(s->click(s->tr("fullPayMode"), QAccessible::Button));
        ACT(s->click(s->tr("openMenu")));
        QVERIFY(waitUntil([&] { return s->home()->drawer()->isOpen(); }, "s->home()->drawer()->isOpen()"));
        saveShot("back-office-drawer-" + language);
        ACT(s->click(s->tr("homePage"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return panelShare() > before + 0.2; }, "panelShare() > before + 0.2"));
        // (The receipt settings have no control that opens them: nothing to walk.)

        // A sale of the shift (Orange Juice Medium, 4.17: 4.00 with its VAT,
        // and a 5 % municipal fee on its 3.48 net), found by search in the
        // list and reprinted.
        QString number;
        const QDateTime paidFrom = QDateTime::currentDateTime();
        sellOne(number);
        const QDateTime paidTo = QDateTime::currentDateTime();
        QVERIFY(!number.isEmpty());
        const reckoner::Cart juice{"6280000010023"};
        QCOMPARE(juice.total(), 417);
        QCOMPARE(juice.tax(), 69);
        s->drawerEntry(QStringLiteral("offlineInvoices")); // online: the shift's invoices
        InvoiceScreen *list = nullptr;
        QVERIFY(waitUntil([&] { return (list = s->openDialog<InvoiceScreen>()); },
                          "(list = s->openDialog<InvoiceScreen>())"));
        QVERIFY(waitUntil([&] { return list->model()->rowCount() >= 1; }, "list->model()->rowCount() >= 1"));
        ACT(s->fill(s->tr("search"), number.right(4)));
        QVERIFY(waitUntil([&] { return list->model()->shownCount() == 1; }, "list->model()->shownCount() == 1"));
        QCOMPARE(list->model()->rowAt(0).invoiceNo, std::optional<QString>(number));
        saveShot("back-office-invoice-list-" + language);
        ACT(s->clickCell(number, InvoiceListModel::Print));
        // No printer chosen yet: the printers dialog lists the one set up.
        ACT(s->choosePrinter(till.port()));
        // The connection receipt, then the sale's receipt, each cut; its
        // QR carries the juice's figures, its barcode the sale's number.
        DecodedPrint print;
        QVERIFY(waitUntil([&] { return (print = decodeEscPos(till.received)).commands.count(QStringLiteral("cut full")) == 2; },
                          "(print = decodeEscPos(till.received)).commands.count(QStringLiteral(\"cut full\")) == 2"));
        QVERIFY2(print.error.isEmpty(), qPrintable(print.error));
        QCOMPARE(print.rasters.size(), 2);
        const QString differ = printed::receiptCodesDiffer(print.image.copy(0, print.rasters[0].height(), 576, print.rasters[1].height()),
                                                           number, juice.total(), juice.tax(), paidFrom, paidTo, scans.path());
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
        QVERIFY(waitUntil([&] { return !s->openDialog<InvoiceScreen>(); }, "!s->openDialog<InvoiceScreen>()"));

        // Part of a customer's credit invoice.
        s->drawerEntry(QStringLiteral("customerCredit"));
        QVERIFY(waitUntil([&] { return (list = s->openDialog<InvoiceScreen>()); },
                          "(list = s->openDialog<InvoiceScreen>())"));
        QVERIFY(waitUntil([&] { return list->model()->rowCount() >= 1; }, "list->model()->rowCount() >= 1"));
        saveShot("back-office-customer-credit-" + language);
        const CreditInvoice row = list->model()->rowAt(0);
        ACT(s->clickCell(list->model()->index(0, InvoiceListModel::InvoiceNo).data().toString(), InvoiceListModel::Pay));
        QVERIFY(waitUntil([&] { return s->openDialog<PayCredit>(); }, "s->openDialog<PayCredit>()"));
        ACT(s->fill(s->tr("cash"), "10"));
        saveShot("back-office-credit-payment-" + language);
        ACT(s->click(s->tr("finishPay"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !s->openDialog<PayCredit>(); }, "!s->openDialog<PayCredit>()"));
        // The back office's word on it, in the screen's language.
        QVERIFY(waitUntil([&] { return !s->home()->window()->findChildren<FloatingBar *>().isEmpty(); },
                          "!s->home()->window()->findChildren<FloatingBar *>().isEmpty()"));
        const QStringList notices = LayoutFaults::noticeLanguageFaults(s->home()->window());
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
        const auto posts = fx->server().requestsTo(InvoiceRepository::payCreditPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json["amount"].get<double>(), 10.0);
        QVERIFY(posts[0].json["invoice_id"] == Json(*row.id));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));

        // The day's sales and the close of the shift, the counted cash typed.
        ACT(s->click(s->tr("todaySales"), QAccessible::Button));
        TodaysSales *report = nullptr;
        QVERIFY(waitUntil([&] { return (report = s->openDialog<TodaysSales>()); },
                          "(report = s->openDialog<TodaysSales>())"));
        QVERIFY(waitUntil([&] { return report->rows().size() >= 3; }, "report->rows().size() >= 3"));
        saveShot("back-office-todays-sales-" + language);
        ACT(s->click(s->tr("close_today_sales"), QAccessible::Button));
        ACT(s->fill(s->tr("totalCash"), "150"));
        saveShot("back-office-close-shift-" + language);
        ACT(s->click(s->tr("close_today_sales"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !s->openShiftAtBackOffice(); }, "!s->openShiftAtBackOffice()"));
        QCOMPARE(fx->server().requestsTo(QStringLiteral("/app/close-shift")).size(), 1);
        QCOMPARE(fx->server().requestsTo(QStringLiteral("/app/close-shift"))[0].json["close_cash"].get<double>(), 150.0);
        // A new shift is asked for at once.
        QVERIFY(waitUntil([&] { return s->find<OpenShiftDialog>(); }, "s->find<OpenShiftDialog>()"));
    }
};

QTEST_MAIN(TestBackOfficeE2E)
#include "tst_back_office_e2e_xvfb.moc"
#include "core/session/session.h"
