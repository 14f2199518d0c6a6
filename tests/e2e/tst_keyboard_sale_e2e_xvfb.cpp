#include "awaiting.h"
#include "paying_session.h"

#include <QSignalSpy>

#include "../printing/loopback_printer.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/storage_keys.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"
#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"
#include "ui/screens/home/drawer_screens/printers/printers.h"
#include "ui/widgets/dialog/dialog_frame.h"

using paying::h;

// A cashier without a mouse: the keyboard and a scanner do the whole day's
// road, from the sign-in form to a printed receipt and a card charge.
class TestKeyboardSaleE2E : public PayingTest
{
    Q_OBJECT

    PrintersCubit *printing() const { return BlocProvider::of<PrintersCubit>(s->fx->navigator()); }
    // The count the cart's newest row shows.
    double lastCount() const { return s->newestLine(invoice_panel::CartModel::CountColumn).toDouble(); }
    // The keyboard is in the open dialog's body of that kind.
    template <typename T>
    bool focusIn() const
    {
        T *body = s->openDialog<T>();
        return body && s->focused() && body->isAncestorOf(s->focused());
    }

private Q_SLOTS:
    // Both languages: the right-to-left window answers the same keys.
    void wholeSaleWithKeyboardAndScanner_data()
    {
        bothLanguages();
    }
    void wholeSaleWithKeyboardAndScanner()
    {
        QFETCH(QString, language);
        LoopbackPrinter till;
        s->fx->server().data("users")[0]["shift_id"] = nullptr; // the shift is opened by keyboard too
        s->fx->server().data(QStringLiteral("init_data"))["invoice_config"]["print_times"] = 1;
        // The receipt printer and its 80 mm paper as an earlier run of this
        // till left them in its stored settings (this cashier has no mouse
        // to set them on the screens).
        QVERIFY(s->fx->store.saveData(StorageKeys::paperSize, QVariant::fromValue<qint64>(3)));
        QVERIFY(s->fx->store.saveData(StorageKeys::networkPrinters, QStringLiteral(R"(["127.0.0.1:%1"])").arg(till.port())));
        s->start(QStringLiteral("/LoginScreen"), language, QSize(1280, 720));

        // Sign in: the e-mail field has the keyboard, Enter goes to the
        // password, Enter there signs in.
        QVERIFY(waitUntil([&] { return s->focused() && s->focused()->inherits("QLineEdit"); },
                          "s->focused() && s->focused()->inherits(\"QLineEdit\")"));
        ACT(s->type(SignInFixture::demoEmail));
        ACT(s->press(Qt::Key_Return));
        ACT(s->type(SignInFixture::demoPassword));
        ACT(s->press(Qt::Key_Return));

        // The opening cash, Enter.
        QVERIFY(waitUntil([&] { return s->find<OpenShiftDialog>() && s->find<OpenShiftDialog>()->isAncestorOf(s->focused()); },
                          "s->find<OpenShiftDialog>() && s->find<OpenShiftDialog>()->isAncestorOf(s->focused())"));
        ACT(s->type(QStringLiteral("150")));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return s->openShiftAtBackOffice().has_value(); }, "s->openShiftAtBackOffice().has_value()"));
        QVERIFY(waitUntil([&] { return !s->asksForShift(); }, "!s->asksForShift()"));
        QVERIFY(waitUntil([&] { return s->fx->routes() == QStringList{"/HomeScreen"}; },
                          "s->fx->routes() == QStringList{\"/HomeScreen\"}"));
        QVERIFY(waitUntil([&] { return s->catalogueShown(); }, "s->catalogueShown()"));

        // Scanned products; plus and minus change the last line.
        ACT(s->scan(QStringLiteral("6280000010023")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        ACT(s->scan(QStringLiteral("6280000011235")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 2; }, "s->shownLineCount() == 2"));
        ACT(s->press(Qt::Key_Plus));
        QVERIFY(waitUntil([&] { return lastCount() == 2.0; }, "lastCount() == 2.0"));
        ACT(s->press(Qt::Key_Plus, Qt::KeypadModifier));
        QVERIFY(waitUntil([&] { return lastCount() == 3.0; }, "lastCount() == 3.0"));
        ACT(s->press(Qt::Key_Minus));
        QVERIFY(waitUntil([&] { return lastCount() == 2.0; }, "lastCount() == 2.0"));
        // Orange Juice Medium 4.17 (3.48 net, taxes 0.52 + 0.17) and two
        // Oranges Large at 32.00 (26.67 net, taxes 4.00 + 1.33).
        s->expected = reckoner::Cart{"6280000010023", "6280000011235", "6280000011235"};
        QCOMPARE(s->expected.total(), 6817);
        QVERIFY(waitUntil([&] { return s->shownSummary() == (QStringList{"56.82", "0.00", "11.35", "68.17"}); },
                          "s->shownSummary() == (QStringList{\"56.82\", \"0.00\", \"11.35\", \"68.17\"})"));

        // F1 shows the help and hides it again.
        ACT(s->press(Qt::Key_F1));
        QVERIFY(waitUntil([&] { return s->home()->homeBody()->shortcutHost()->helpShown(); },
                          "s->home()->homeBody()->shortcutHost()->helpShown()"));
        ACT(s->press(Qt::Key_F1));
        QVERIFY(waitUntil([&] { return !s->home()->homeBody()->shortcutHost()->helpShown(); },
                          "!s->home()->homeBody()->shortcutHost()->helpShown()"));

        // F8 opens the pay dialog, Escape closes it; nothing is sold.
        ACT(s->pressToPay(Qt::Key_F8));
        QVERIFY(waitUntil([&] { return s->payDialog(); }, "s->payDialog()"));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !s->payDialog(); }, "!s->payDialog()"));
        QCOMPARE(s->posts().size(), 0);

        // F7: cash first. 100 received, Enter to the cash field, Enter there
        // finishes with printing; no printer chosen yet, so the printers
        // dialog asks, and the stored printer is chosen by Enter.
        ACT(s->pressToPay(Qt::Key_F7));
        QVERIFY(waitUntil([&] { return focusIn<QuickPayBody>(); }, "focusIn<QuickPayBody>()"));
        ACT(s->type(QStringLiteral("100")));
        QVERIFY(waitUntil([&] { return h(s->field("receivedField")->text()) == 10000; },
                          "h(s->field(\"receivedField\")->text()) == 10000"));
        ACT(s->press(Qt::Key_Return));
        ACT(s->press(Qt::Key_Return));
        s->awaitSaved(1);
        const BackOffice::Json sale = s->posts().last().json;
        QCOMPARE(h(sale["total"]), 6817);
        QCOMPARE(h(sale["tax"]), 1135);
        QCOMPARE(h(sale["payments"][0]["amount"]), 6817);
        QVERIFY(waitUntil([&] { return focusIn<Printers>(); }, "focusIn<Printers>()"));
        QVERIFY(waitUntil([&] { return s->openDialog<Printers>()->model()->rowCount() >= 1; },
                          "s->openDialog<Printers>()->model()->rowCount() >= 1"));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return !s->openDialog<Printers>(); }, "!s->openDialog<Printers>()"));
        QVERIFY(waitUntil([&] { return !till.received.isEmpty(); }, "!till.received.isEmpty()"));
        QVERIFY(waitUntil([&] { return !printing()->isPrinting() && printing()->waitingJobs() == 0; },
                          "!printing()->isPrinting() && printing()->waitingJobs() == 0"));

        // A card: the one setting is turned on in the settings screen (with
        // the mouse); F6 puts the keyboard on the approval code, Enter
        // charges the terminal and prints on the chosen printer.
        s->setSwitch(QStringLiteral("gedieaOption"), true);
        ACT(s->scan(QStringLiteral("6280000011235")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        QVERIFY(waitUntil([&] { return s->shownSummary() == (QStringList{"26.67", "0.00", "5.33", "32.00"}); },
                          "s->shownSummary() == (QStringList{\"26.67\", \"0.00\", \"5.33\", \"32.00\"})"));
        const qsizetype commands = terminal.commands().size();
        const qsizetype printed = till.received.size();
        ACT(s->pressToPay(Qt::Key_F6));
        QVERIFY(waitUntil([&] { return focusIn<QuickPayBody>(); }, "focusIn<QuickPayBody>()"));
        ACT(s->press(Qt::Key_Return));
        s->awaitSaved(2);
        QCOMPARE(terminal.commands().size(), commands + 1);
        QVERIFY(terminal.commands().last().startsWith(QStringLiteral("3200;")));
        QCOMPARE(h(s->posts().last().json["total"]), 3200);
        QVERIFY(waitUntil([&] { return till.received.size() > printed; }, "till.received.size() > printed"));

        // F10 empties the cart; F9 opens the printers and Escape closes them.
        ACT(s->scan(QStringLiteral("6280000010023")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        ACT(s->press(Qt::Key_F10));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        QSignalSpy scans(printing(), &Cubit::stateChanged);
        ACT(s->press(Qt::Key_F9));
        QVERIFY(waitUntil([&] { return s->openDialog<Printers>(); }, "s->openDialog<Printers>()"));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        // The list's scan of the network ends before the program does.
        QVERIFY(waitUntil(
            [&] {
                for (const QList<QVariant> &state : scans)
                    if (state.value(0).toString() == QLatin1String("StartScanDevices"))
                        return true;
                return false;
            },
            "the list's scan started"));
        QVERIFY(waitUntil([&] { return !printing()->isPrinting() && printing()->waitingJobs() == 0; },
                          "!printing()->isPrinting() && printing()->waitingJobs() == 0"));
        QCOMPARE(s->posts().size(), 2);
    }
};

QTEST_MAIN(TestKeyboardSaleE2E)
#include "moc_paying_session.cpp"
#include "tst_keyboard_sale_e2e_xvfb.moc"
