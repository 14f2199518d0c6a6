#include "awaiting.h"
#include "paying_session.h"

#include <QLabel>

#include "core/repository/init_data_repository.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/screens/home/app_bar/my_app_bar.h"

using paying::h;

// The till as a cashier meets it after a restart with the session kept
// (the token in the credential store): with the back office down it opens
// on what it stored and sells, the sales going up once when it returns;
// with it up it opens on the stored catalogue before any page arrives and
// a refresh cut in the middle leaves that catalogue whole. Failures of the
// start-up data and an ended session are told in the cashier's language.
class TestRestartE2E : public PayingTest
{
    Q_OBJECT

    MyAppBar *bar() const { return s->find<MyAppBar>(); }
    static QString tr(const QString &key) { return AppText::translate(nullptr, key); }

    // A visible text on screen: a label, a text widget or a notice.
    bool shown(const QString &text) const
    {
        for (QWidget *w : s->fx->app->window()->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (auto *label = qobject_cast<QLabel *>(w); label && label->text() == text)
                return true;
            if (auto *appText = qobject_cast<AppText *>(w); appText && appText->displayedText() == text)
                return true;
        }
        return false;
    }
    // Clicks the visible, enabled control that shows this text (the click
    // goes on to the chip or button the text sits on).
    void clickText(const QString &key) const
    {
        const QString text = tr(key);
        for (AppText *w : s->fx->app->window()->findChildren<AppText *>()) {
            if (w->isVisible() && w->isEnabled() && w->displayedText() == text && w->width() > 0) {
                ACT(s->clickAt(w, w->rect().center()));
                return;
            }
        }
        QFAIL(qPrintable("nothing shows " + text));
    }
    // The program closes and starts again as a new process would: nothing in
    // memory, the store and the credential store as they were; the splash
    // takes the kept session straight to the selling screen.
    void restartKept(const QString &language = QStringLiteral("en")) const
    {
        s->fx->endProgram();
        await(s->fx->auth.loadToken());
        s->fx->startApp(QStringLiteral("/"), language, QSize(1280, 800));
        QApplication::setActiveWindow(s->fx->app->window());
        QVERIFY(waitUntil([&] { return s->fx->routes() == QStringList{"/HomeScreen"}; },
                          "s->fx->routes() == QStringList{\"/HomeScreen\"}"));
        QVERIFY(waitUntil([&] { return s->home()->homeBody() && s->home()->homeBody()->isVisible(); },
                          "s->home()->homeBody() && s->home()->homeBody()->isVisible()"));
    }
    // Signed in, the catalogue loaded whole and kept.
    void signedInAndStored() const
    {
        s->startAndSignIn(false);
        // The app bar says so (for a few seconds) once the catalogue is stored.
        QVERIFY(waitUntil([&] { return shown(tr(QStringLiteral("catalogueUpdated"))); },
                          "shown(tr(QStringLiteral(\"catalogueUpdated\")))"));
    }
    // The last product of the demo catalogue (Billiard Table) scanned into
    // the cart and the cart emptied again (F10).
    void lastDemoProductSells() const
    {
        ACT(s->scan(QStringLiteral("6280000011983")));
        QVERIFY(waitUntil([&] { return s->shownLineCount() == 1; }, "s->shownLineCount() == 1"));
        QCOMPARE(s->newestLine(invoice_panel::CartModel::NameColumn), QStringLiteral("Billiard Table"));
        ACT(s->press(Qt::Key_F10));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
    }
    void sellQueued(qsizetype n) const
    {
        s->sellOne(QStringLiteral("6280000010023"));
        s->quickPayCash();
        QVERIFY(waitUntil([&] { return s->queueCount() == QString::number(n); },
                          "s->queueCount() == QString::number(n)"));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
    }

private Q_SLOTS:
    // The back office is down when the program starts again: the stored
    // catalogue, customers and payment methods are there at once, the app
    // bar says the till works offline, two sales are taken and queued, and
    // the sync button uploads each once when the back office is back.
    void restartWithTheBackOfficeDown()
    {
        signedInAndStored();
        s->server().goDown();
        restartKept();

        // The store is read a slice at a time between the window's work:
        // the loading bar goes once every stored product is in, the last
        // one sells, and the last stored customer can be chosen (the
        // payment methods pay the sales below).
        QVERIFY(waitUntil([&] { return s->catalogueShown(); }, "s->catalogueShown()"));
        lastDemoProductSells();
        QVERIFY(waitUntil([&] { return !s->shownCustomer().isEmpty(); }, "!s->shownCustomer().isEmpty()"));
        s->chooseCustomer(QStringLiteral("Lama Alsubaie"));
        s->chooseCustomer(QStringLiteral("Cash Customer"));
        // It tries the back office behind the screen, finds it down and says so.
        QVERIFY(waitUntil([&] { return bar()->catalogueStatus()->displayedText() == tr(QStringLiteral("workingOffline")); },
                          "bar()->catalogueStatus()->displayedText() == tr(QStringLiteral(\"workingOffline\"))"));
        QVERIFY(bar()->catalogueStatus()->isVisible());
        s->saveShot(QStringLiteral("restart-offline-en"));

        sellQueued(1);
        sellQueued(2);
        QList<QStringList> waiting;
        s->readWaitingSales(&waiting);
        QStringList numbers;
        for (const QStringList &sale : std::as_const(waiting)) {
            QCOMPARE(sale.value(InvoiceListModel::Amount), QStringLiteral("4.17"));
            numbers << sale.value(InvoiceListModel::InvoiceNo);
        }
        QCOMPARE(numbers.size(), 2);

        QVERIFY(s->server().comeBack());
        ACT(s->clickAt(bar()->syncButton(), bar()->syncButton()->rect().center()));
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("0"); },
                          "s->queueCount() == QStringLiteral(\"0\")"));
        for (const QString &number : std::as_const(numbers))
            QCOMPARE(s->storedWith(number), 1);
        ACT(s->clickAt(bar()->syncButton(), bar()->syncButton()->rect().center()));
        QVERIFY(waitUntil([&] { return s->toastShown(InvoiceRepository::thereAreNoOfflineInvoices); },
                          "s->toastShown(InvoiceRepository::thereAreNoOfflineInvoices)"));
        for (const QString &number : std::as_const(numbers))
            QCOMPARE(s->storedWith(number), 1);
    }

    // The back office is up: the selling screen opens on the stored
    // catalogue while the refresh is held at its second page; the program
    // closes in the middle of it and opens on the whole stored catalogue
    // again; the next refresh completes and the app bar says so.
    void restartWithTheBackOfficeUp()
    {
        signedInAndStored();
        // The back office now lists 2500 products (three pages), the demo ones first.
        BackOffice::Json list = s->server().data(QStringLiteral("products"));
        const BackOffice::Json model = list[0];
        int lastFresh = 0;
        for (int i = 0; list.size() < 2500; lastFresh = i++) {
            BackOffice::Json p = model;
            p["id"] = 900000 + i;
            p["barcode"] = std::to_string(7700000000000LL + i);
            p["en_name"] = "Fresh " + std::to_string(i);
            list.push_back(p);
        }
        s->server().data(QStringLiteral("products")) = list;
        s->server().failNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"),
                             BackOffice::Fault{.kind = BackOffice::Fault::Kind::Stall}, 1, 1);
        s->server().clearRequests();

        restartKept();
        QVERIFY(waitUntil([&] { return s->tileShown(QStringLiteral("Green Tea Economy")); },
                          "s->tileShown(QStringLiteral(\"Green Tea Economy\"))"));
        QVERIFY(waitUntil([&] { return s->server().requestsTo(QStringLiteral("/app/v2/products")).size() == 2; },
                          "s->server().requestsTo(QStringLiteral(\"/app/v2/products\")).size() == 2"));
        QVERIFY(shown(tr(QStringLiteral("catalogueUpdating"))));
        s->sellOne(QStringLiteral("6280000010023")); // scanned from the stored catalogue
        s->scan(QStringLiteral("7700000000005"));
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("noProductsFound")); },
                          "s->toastShown(QStringLiteral(\"noProductsFound\"))")); // not in the store yet

        // Closed in the middle of the refresh: the stored catalogue is whole
        // (its last product sells) and holds nothing of the cut refresh's
        // first page (opened again with the refresh held at its second page).
        s->server().clearFaults();
        s->server().failNext(QStringLiteral("GET"), QStringLiteral("/app/v2/products"),
                             BackOffice::Fault{.kind = BackOffice::Fault::Kind::Stall}, 1, 1);
        s->server().clearRequests();
        restartKept();
        QVERIFY(waitUntil([&] { return s->server().requestsTo(QStringLiteral("/app/v2/products")).size() == 2; },
                          "s->server().requestsTo(QStringLiteral(\"/app/v2/products\")).size() == 2"));
        QVERIFY(shown(tr(QStringLiteral("catalogueUpdating"))));
        ACT(s->press(Qt::Key_F10));
        QVERIFY(waitUntil([&] { return s->cartShownEmpty(); }, "s->cartShownEmpty()"));
        s->expected = reckoner::Cart();
        lastDemoProductSells();
        s->scan(QStringLiteral("7700000000005"));
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("noProductsFound")); },
                          "s->toastShown(QStringLiteral(\"noProductsFound\"))"));

        // This time the refresh completes and takes the place of the stored
        // one: the app bar says so and the loading bar has gone with all
        // 2500 products in.
        s->server().clearFaults();
        restartKept();
        QVERIFY(waitUntil([&] { return shown(tr(QStringLiteral("catalogueUpdated"))); },
                          "shown(tr(QStringLiteral(\"catalogueUpdated\")))"));
        QVERIFY(waitUntil([&] { return s->catalogueShown(); }, "s->catalogueShown()"));
        reckoner::Tag fresh = reckoner::tag(QString::fromStdString(model["barcode"].get<std::string>()));
        fresh.barcode = QStringLiteral("7700000000005");
        fresh.id = 900005;
        s->sellOne(fresh.barcode, fresh);

        // Kept whole: started again with the back office down, the till
        // sells the last product of the last page.
        s->server().goDown();
        restartKept();
        fresh.barcode = QString::number(7700000000000LL + lastFresh);
        fresh.id = 900000 + lastFresh;
        s->sellOne(fresh.barcode, fresh);
        QVERIFY(s->server().comeBack());
    }

    // The start-up data fails with a 500 on "Update data" (its one fetch a
    // press): the error dialog says the back office has trouble, and no
    // "Data updated" follows. Its "Try
    // again" asks the back office once more (still failing here); once the
    // notice is closed the till sells with the data it held before.
    void failedStartUpDataIsToldNotDone()
    {
        s->startAndSignIn(false);
        const auto asked = [this] { return s->server().requestsTo(QStringLiteral("/app/init-data")).size(); };
        const qsizetype before = asked();
        s->server().failNext(QStringLiteral("GET"), QStringLiteral("/app/init-data"),
                             BackOffice::Fault{.kind = BackOffice::Fault::Kind::Status, .status = 500, .body = {{"message", "boom"}}}, 2);
        clickText(QStringLiteral("update_data"));
        QVERIFY(waitUntil([&] { return shown(tr(QStringLiteral("failureServer"))); },
                          "shown(tr(QStringLiteral(\"failureServer\")))"));
        QVERIFY(waitUntil([&] { return asked() == before + 1; }, "asked() == before + 1"));
        clickText(QStringLiteral("tryAgain"));
        QVERIFY(waitUntil([&] { return asked() == before + 2; }, "asked() == before + 2"));
        QVERIFY(waitUntil([&] { return shown(tr(QStringLiteral("failureServer"))); },
                          "shown(tr(QStringLiteral(\"failureServer\")))"));
        ACT(s->press(Qt::Key_Escape));
        QVERIFY(waitUntil([&] { return !shown(tr(QStringLiteral("failureServer"))); },
                          "!shown(tr(QStringLiteral(\"failureServer\")))"));
        QVERIFY(!s->toastShown(QStringLiteral("data_updated")));

        // The data held before stays: a juice (4.17: 4.00 with its VAT and a
        // 5 % municipal fee on its net) is sold; the pay dialog offers the
        // store's payment methods (Mada among them), and the sale paid in
        // cash reaches the back office.
        QCOMPARE(s->sellOne(QStringLiteral("6280000010023")), 417);
        s->openPayDialog();
        QVERIFY(waitUntil([&] { return s->sees(QStringLiteral("Mada")); }, "s->sees(QStringLiteral(\"Mada\"))"));
        s->checkout();
        s->cancelPrinters();
        s->awaitSaved(1);
        QCOMPARE(std::llround(s->posts().last().json["total"].get<double>() * 100), 417);

        // Updated again once the back office answers: done, and said so.
        clickText(QStringLiteral("update_data"));
        QVERIFY(waitUntil([&] { return s->toastShown(QStringLiteral("data_updated")); },
                          "s->toastShown(QStringLiteral(\"data_updated\"))"));
    }

    // A 401 after sign-in ends the session: the cashier is told in the
    // screen's language and taken to sign-in; the queued sale stays.
    void endedSessionIsTold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void endedSessionIsTold()
    {
        QFETCH(QString, language);
        s->start("/LoginScreen", language, QSize(1280, 800));
        s->signIn(false);
        const size_t invoicesBefore = s->fx->server().data("invoices").size();
        s->server().goDown();
        sellQueued(1);
        QVERIFY(s->server().comeBack());

        s->server().failNext(QStringLiteral("GET"), QStringLiteral("/app/init-data"),
                             BackOffice::Fault{.kind = BackOffice::Fault::Kind::Status, .status = 401, .body = {{"message", "Unauthenticated."}}});
        clickText(QStringLiteral("update_data"));
        const QString told = AppText::translate(s->fx->app.get(), QStringLiteral("sessionEnded"));
        QVERIFY(told != QStringLiteral("sessionEnded"));
        QVERIFY(waitUntil([&] { return shown(told); }, "shown(told)"));
        QVERIFY(waitUntil([&] { return s->fx->routes().value(0) == QStringLiteral("/LoginScreen"); },
                          "s->fx->routes().value(0) == QStringLiteral(\"/LoginScreen\")")); // under the dialog
        QCOMPARE(s->fx->shownOf(QStringLiteral("warningDialog")).count(told), 1);
        QVERIFY(!s->fx->auth.getToken());
        s->saveShot(QStringLiteral("session-ended-") + language);

        // Signed in again, the queued sale is still there to upload.
        ACT(s->click(s->tr(QStringLiteral("ok")), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !shown(told); }, "!shown(told)"));
        s->signIn(false);
        QVERIFY(waitUntil([&] { return s->queueCount() == QStringLiteral("1"); },
                          "s->queueCount() == QStringLiteral(\"1\")"));
        QCOMPARE(s->fx->server().data("invoices").size(), invoicesBefore);
    }
};

QTEST_MAIN(TestRestartE2E)
#include "moc_paying_session.cpp"
#include "tst_restart_e2e_xvfb_keyring.moc"
