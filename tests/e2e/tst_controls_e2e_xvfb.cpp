#include "awaiting.h"
#include "paying_session.h"

#include <algorithm>

#include "core/repository/init_data_repository.h"
#include "ui/screens/auth/change_password.h"
#include "ui/screens/home/drawer_screens/add_product/add_product.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"

using paying::h;

// Controls that must do what they say, where the cashier sees them: the
// dialogs' buttons that load the start-up data again, the finish buttons of
// quick pay while cash is typed, the pay bar right after a customer was
// chosen, and a click anywhere on a form box. Both languages each.
class TestControlsE2E : public PayingTest
{
    Q_OBJECT

    static constexpr const char *initPath = "/app/init-data";
    qsizetype initRequests() const { return s->server().requestsTo(QString::fromLatin1(initPath)).size(); }
    // A dialog of the frame's kind is open and not on its way out.
    bool dialogOpen() const
    {
        const DialogFrame *d = s->openDialog<DialogFrame>();
        return d && !d->isClosing();
    }
    // The window rectangle of a control once it has come to rest: no dialog
    // is sliding and its place held through a few passes of the event loop
    // (layouts run as posted events). A quiet spell on the clock is not
    // rest: a starved process sees one while its slide is still due a step.
    QRect restingAt(QWidget *control) const
    {
        QWidget *window = s->fx->app->window();
        const auto sliding = [window] {
            const auto frames = window->findChildren<DialogFrame *>();
            return std::any_of(frames.begin(), frames.end(), [](const DialogFrame *f) { return f->isSliding(); });
        };
        QRect last;
        int held = 0;
        waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                const QRect now(control->mapTo(window, QPoint(0, 0)), control->size());
                held = (now == last && !sliding()) ? held + 1 : 0;
                last = now;
                return held >= 5;
            },
            QStringLiteral("a control to come to rest"));
        return last;
    }
    // The row of the open invoice list that shows that number, as its cells' texts.
    QStringList listedRow(const QString &invoiceNo) const
    {
        for (const QStringList &row : s->listedInvoices())
            if (row.value(InvoiceListModel::InvoiceNo) == invoiceNo)
                return row;
        return {};
    }
    // The widget a click at that point of the window lands on.
    QWidget *at(QPoint inWindow) const { return s->fx->app->window()->childAt(inWindow); }

private Q_SLOTS:
    // The no-permission dialog's "Update data", from the drawer and from the
    // cart, and the start-up data error's "Try again" each ask the back
    // office for the start-up data again, as the app bar's button does.
    void dialogsLoadTheStartUpDataAgain_data() { bothLanguages(); }
    void dialogsLoadTheStartUpDataAgain()
    {
        QFETCH(QString, language);
        // The cashier's rights, as the back office sends them with the start-up data.
        BackOffice::Json &rights = s->server().data(QStringLiteral("users"))[0]["user_settings"];
        QVERIFY(rights.is_object());
        rights["can_add_new_product"] = false;
        rights["can_update_price"] = false;
        s->startAndSignIn(false, language);

        // The drawer's "Add product" is refused; "Update data" reloads, and
        // with the right granted meanwhile the screen opens.
        qsizetype asked = initRequests();
        s->drawerEntry(QStringLiteral("addProduct"));
        QVERIFY(waitUntil([&] { return dialogOpen(); }, "dialogOpen()")); // "You do not have permission to do this"
        rights["can_add_new_product"] = true;
        ACT(s->click(s->tr("update_data"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return initRequests() > asked; }, "initRequests() > asked"));
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("data_updated")); },
                          "s->toastShown(QStringLiteral(\"data_updated\"))"));
        s->drawerEntry(QStringLiteral("addProduct"));
        QVERIFY(waitUntil([&] { return qobject_cast<AddProduct *>(s->home()->currentBody()) && s->home()->currentBody()->isVisible(); },
                          "qobject_cast<AddProduct *>(s->home()->currentBody()) && s->home()->currentBody()->isVisible()"));
        QVERIFY(!dialogOpen());
        s->drawerEntry(QStringLiteral("homePage"));
        QVERIFY(waitUntil([&] { return s->panel()->isVisible(); }, "s->panel()->isVisible()"));

        // A price typed into the cart is refused; "Update data" reloads.
        ACT(s->press(Qt::Key_Escape));
        asked = initRequests();
        s->sellOne(QStringLiteral("6280000010023"));
        const QString name = language == QLatin1String("ar") ? QStringLiteral("عصير برتقال وسط") : QStringLiteral("Orange Juice Medium");
        ACT(s->clickCell(name, invoice_panel::CartModel::PriceColumn));
        ACT(s->type(QStringLiteral("3")));
        ACT(s->press(Qt::Key_Return));
        QVERIFY(waitUntil([&] { return dialogOpen(); }, "dialogOpen()"));
        // The first reload's notice may still be on its way out: the one
        // awaited is this reload's own.
        const PosSession::Notices before = s->shownNotices();
        ACT(s->click(s->tr("update_data"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return initRequests() > asked; }, "initRequests() > asked"));
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("data_updated"), before); },
                          "s->toastShown(QStringLiteral(\"data_updated\"), before)"));
        QVERIFY(waitUntil([&] { return !s->toastShown(QStringLiteral("data_updated")); },
                          "!s->toastShown(QStringLiteral(\"data_updated\"))"));

        // The app bar's "Update data" meets a back office error: "Try again"
        // in the error dialog asks once more, and this time it loads. A
        // reload asks once, and says it is done only when that answered.
        asked = initRequests();
        s->server().failNext(QStringLiteral("GET"), QString::fromLatin1(initPath), BackOffice::Fault{});
        ACT(s->click(s->tr("update_data")));
        QVERIFY(waitUntil([&] { return s->sees(s->tr("tryAgain")); }, "s->sees(s->tr(\"tryAgain\"))"));
        QCOMPARE(initRequests(), asked + 1);
        asked = initRequests();
        ACT(s->click(s->tr("tryAgain"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return initRequests() > asked; }, "initRequests() > asked"));
        // The error dialog has gone and does not come back with the answer.
        QVERIFY(waitUntil([&] { return !s->openDialog<DialogFrame>(); }, "!s->openDialog<DialogFrame>()"));
        QVERIFY(!QTest::qWaitFor([&] { return s->sees(s->tr("tryAgain")); }, 3000));
    }

    // Quick pay with donations on: the cashier points at "Finish without
    // printing", types the cash handed over (5 for the seed's Orange Juice
    // Medium: 4.00 with VAT, and the 5 % municipal fee on its 3.48 net, 4.17)
    // and clicks where the pointer is. The offer to donate the 0.83 shows,
    // but nothing moved under the pointer: the sale is stored at 4.17 with
    // no donation.
    void typingCashMovesNoButton_data() { bothLanguages(); }
    void typingCashMovesNoButton()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);
        s->setSwitch(QStringLiteral("charity"), true);
        QCOMPARE(s->sellOne(QStringLiteral("6280000010023")), 417);
        s->openQuickPay(true);
        QWidget *window = s->fx->app->window();
        QWidget *finish = s->find(s->tr("finish_wo_printing"), QAccessible::Button);
        QVERIFY(finish);
        QVERIFY(waitUntil([&] { return s->unusable(finish).isEmpty(); }, "s->unusable(finish).isEmpty()"));
        const QRect before = restingAt(finish);
        const QPoint pointer = before.center();

        ACT(s->type(QStringLiteral("5")));
        QVERIFY(waitUntil([&] { return s->field("receivedField")->text() == QStringLiteral("5"); },
                          "s->field(\"receivedField\")->text() == QStringLiteral(\"5\")"));
        QVERIFY(waitUntil([&] { return s->dialogNamed(QStringLiteral("donateRemaining")); },
                          "s->dialogNamed(QStringLiteral(\"donateRemaining\"))")); // the offer to give the 0.83
        QCOMPARE(restingAt(finish), before);
        QWidget *under = at(pointer);
        QVERIFY2(under == finish || finish->isAncestorOf(under), qPrintable(under ? under->objectName() : "nothing"));
        ACT(s->clickAt(under, under->mapFrom(window, pointer)));
        s->awaitSaved(1);
        const BackOffice::Json sale = s->server().data("invoices").back();
        QCOMPARE(h(sale["total"]), 417);
        QVERIFY2(!sale.contains("donation") || sale["donation"].is_null() || h(sale["donation"]) == 0, sale.dump().c_str());
    }

    // After a customer with notes from the back office was chosen from the
    // customer list, the notes show beside the work: the pay bar's "Pay"
    // opens the pay dialog at the first click (the notes close), and the
    // dialog's "Pay" stores the sale for Fahad at its first click.
    void payAnswersTheFirstClickAfterACustomer_data() { bothLanguages(); }
    void payAnswersTheFirstClickAfterACustomer()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);
        s->sellOne(QStringLiteral("6280000010023"));
        s->chooseCustomer(QStringLiteral("Fahad Aldosari"));
        QVERIFY(waitUntil([&] { return s->sees(QStringLiteral("يفضل الدفع نقدا")); },
                          "s->sees(QStringLiteral(\"يفضل الدفع نقدا\"))")); // the note, as the back office wrote it
        QWidget *pay = s->find(s->tr("pay"));
        QVERIFY(pay);
        ACT(s->clickAt(pay, pay->rect().center()));
        QVERIFY(waitUntil([&] { return s->payDialog(); }, "s->payDialog()"));
        QWidget *checkout = nullptr;
        QVERIFY(waitUntil([&] { return (checkout = s->find(s->tr("pay"), QAccessible::Button)) && s->payDialog()->isAncestorOf(checkout) && s->unusable(checkout).isEmpty(); },
                          "(checkout = s->find(s->tr(\"pay\"), QAccessible::Button)) && s->payDialog()->isAncestorOf(checkout) && s->unusable(checkout).isEmpty()"));
        ACT(s->clickAt(checkout, checkout->rect().center()));
        QVERIFY(waitUntil([&] { return s->posts().size() == 1; }, "s->posts().size() == 1"));
        QCOMPARE(s->posts().last().json.value("customer_id", 0), 4);
    }

    // A click on a form box's label puts the typing into that box: the new
    // password typed after a click on its label is the one the back office
    // stores.
    void clickOnABoxFocusesItsField_data() { bothLanguages(); }
    void clickOnABoxFocusesItsField()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);
        ACT(s->click(language == QLatin1String("ar") ? QStringLiteral("أمين الصندوق") : QStringLiteral("Demo Cashier")));
        ACT(s->click(s->tr("change_password")));
        QVERIFY(waitUntil([&] { return qobject_cast<ChangePassword *>(s->home()->currentBody()); },
                          "qobject_cast<ChangePassword *>(s->home()->currentBody())"));
        const QString fresh = QStringLiteral("fresh-pass-4567");
        ACT(s->fill(s->tr("old_password"), SignInFixture::demoPassword));
        for (const char *box : {"new_password", "conf_password"}) {
            QWidget *label = s->find(s->tr(QString::fromLatin1(box)));
            QVERIFY2(label && !qobject_cast<QLineEdit *>(label), box);
            ACT(s->clickAt(label, label->rect().center()));
            ACT(s->type(fresh));
        }
        ACT(s->click(s->tr("change_password"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return QString::fromStdString(s->server().data("users")[0]["password"].get<std::string>()) == fresh; },
                          "QString::fromStdString(s->server().data(\"users\")[0][\"password\"].get<std::string>()) == fresh"));
    }

    // A sale the back office could not take (a server error) waits in the
    // offline queue. With the till online, "Offline invoices" lists the
    // back office's sales of the shift and the waiting one, marked so, at
    // its 4.17 (the seed's Orange Juice Medium: 4.00 with VAT and the 5 %
    // municipal fee on its net).
    void waitingSaleIsListedOnline_data() { bothLanguages(); }
    void waitingSaleIsListedOnline()
    {
        QFETCH(QString, language);
        s->startAndSignIn(false, language);
        s->sellOne(QStringLiteral("6280000010023"));
        s->quickPayCash();
        s->awaitSaved(1);
        const QString stored = paying::text(s->server().data("invoices").back()["invoice_no"]);
        QVERIFY(!stored.isEmpty());

        s->server().failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath, BackOffice::Fault{});
        s->sellOne(QStringLiteral("6280000010023"));
        s->quickPayCash();
        s->awaitSaved(2);
        const QString queued = paying::text(s->posts().last().json["invoice_no"]);
        QCOMPARE(s->storedWith(queued), 0);

        s->drawerEntry(QStringLiteral("offlineInvoices"));
        QVERIFY(waitUntil([&] { return !listedRow(stored).isEmpty(); },
                          "!listedRow(stored).isEmpty()")); // the back office's list is in
        const QStringList waiting = listedRow(queued);
        QVERIFY2(!waiting.isEmpty(), qPrintable(queued));
        QCOMPARE(waiting.value(InvoiceListModel::Status), s->tr(QStringLiteral("waitingUpload")));
        QCOMPARE(waiting.value(InvoiceListModel::Amount), QStringLiteral("4.17"));
        QVERIFY(waiting.value(InvoiceListModel::Pay).isEmpty());
        QVERIFY(listedRow(stored).value(InvoiceListModel::Status) != s->tr(QStringLiteral("waitingUpload")));
        s->saveShot("offline-invoices-waiting-" + language);
    }
};

QTEST_MAIN(TestControlsE2E)
#include "moc_paying_session.cpp"
#include "tst_controls_e2e_xvfb.moc"
