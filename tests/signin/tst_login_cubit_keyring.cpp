#include <QSignalSpy>
#include "core/session/session.h"
#include <QTest>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "ui/screens/home/home_bloc_provider.h"
#include "ui/screens/home/home_screen.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/storage_keys.h"
#include "core/repository/user_repository.h"
#include "signin_fixture.h"
#include "ui/screens/home/open_shift/open_shift.h"

// Signing in and out with the app-wide holder against the TLS back office:
// the order of the steps, refusals and failures, the same-site rule and
// what sign-out keeps.
class TestLoginCubit : public QObject
{
    Q_OBJECT
    std::unique_ptr<SignInFixture> fx;

    LoginCubit *cubit() { return BlocProvider::of<LoginCubit>(fx->navigator()); }

    bool signIn(const QString &email, const QString &password)
    {
        return await(cubit()->login(fx->navigator()->currentPage(), LoginDTO{email, password}));
    }
    void signOut()
    {
        LoginCubit holder(fx->session);
        await(holder.logout(fx->navigator()->currentPage()));
    }
    // A restart of the program: the process-wide session is gone and the
    // splash restores it from the store.
    void restart()
    {
        fx->session.user.reset();
        LoginCubit::onAppStart(fx->session);
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<SignInFixture>();
        fx->startApp();
    }
    void cleanup() { fx.reset(); }

    void signInStoresTheSessionThenSucceeds()
    {
        QStringList states;
        connect(cubit(), &Cubit::stateChanged, this, [&](const QString &s) { states << s; });
        QVERIFY(signIn(SignInFixture::demoEmail, SignInFixture::demoPassword));
        QCOMPARE(states, (QStringList{"LoginLoading", "SetLoginToDone", "LoginSuccess"}));
        QCOMPARE(fx->shownOf("toast"), QStringList{"login_success"});
        QCOMPARE(fx->session.user->user->email, SignInFixture::demoEmail);
        QVERIFY(!fx->session.sameSite); // nothing stored before: never the same site
        QCOMPARE(UserRepository(fx->session.store()).getUser()->siteId, 10);
        QVERIFY(fx->auth.getToken() && !fx->auth.getToken()->isEmpty());
        QVERIFY(!AuthRepository::isFirstTime(fx->session.store()));
        // The token is never kept with the stored session.
        QVERIFY(!fx->store.getData(StorageKeys::user).toString().contains(*fx->auth.getToken()));
        QVERIFY(!isOpenShiftShowing()); // the demo cashier has a shift open
    }

    void failedSignIns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shownKind");
        QTest::addColumn<QString>("shownText");
        using K = BackOffice::Fault::Kind;
        // A refusal shows the back office's own message; a 5xx is its trouble,
        // not the cashier's credentials.
        QTest::newRow("422 field errors") << int(K::Status) << 422
                                          << R"({"message": "The given data was invalid.", "errors": {"email": ["x"]}})"
                                          << "loginFailBar" << "The given data was invalid.";
        QTest::newRow("200 status 0") << int(K::Status) << 200 << R"({"status": 0, "message": "Wrong password"})"
                                      << "loginFailBar" << "Wrong password";
        QTest::newRow("disabled account") << int(K::Status) << 403 << R"({"message": "This account is disabled."})"
                                          << "loginFailBar" << "This account is disabled.";
        QTest::newRow("refusal without message") << int(K::Status) << 422 << R"({"errors": {}})" << "loginFailBar"
                                                 << "login_fail";
        QTest::newRow("500") << int(K::Status) << 500 << R"({"message": "boom"})" << "loginFailBar" << "server_trouble";
        QTest::newRow("503") << int(K::Status) << 503 << R"({})" << "loginFailBar" << "server_trouble";
        QTest::newRow("401") << int(K::Status) << 401 << R"({"message": "Unauthenticated."})" << "errorDialog"
                             << "login_fail";
        QTest::newRow("2xx not JSON") << int(K::Ok2xxGarbage) << 200 << "{}" << "errorDialog"
                                      << "failureUnreadable";
        QTest::newRow("2xx without token") << int(K::Status) << 200 << R"({"status": 1, "user": {"id": 1}})"
                                           << "errorDialog" << "failureUnreadable";
        QTest::newRow("2xx user of the wrong kind") << int(K::Status) << 200 << R"({"token": "t", "user": "me"})"
                                                    << "errorDialog" << "failureUnreadable";
        // A text "0" is not the refusal number: the strict reader reports the record instead.
        QTest::newRow("status 0 as text") << int(K::Status) << 200 << R"({"status": "0", "token": "t", "user": {"id": 1}})"
                                          << "errorDialog" << "failureUnreadable";
    }
    void failedSignIns()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, shownKind);
        QFETCH(QString, shownText);
        // An earlier complete session of this run.
        QVERIFY(signIn(SignInFixture::demoEmail, SignInFixture::demoPassword));
        signOut();
        const auto before = fx->session.user;
        fx->session.sameSite = false;
        fx->shown.clear();

        fx->server().failNext("POST", "/app/login",
                              {.kind = BackOffice::Fault::Kind(kind), .status = status, .body = Json::parse(body.toStdString())});
        QStringList states;
        connect(cubit(), &Cubit::stateChanged, this, [&](const QString &s) { states << s; });
        QVERIFY(!signIn(SignInFixture::demoEmail, SignInFixture::demoPassword));
        QCOMPARE(states, (QStringList{"LoginLoading", "LoginFailed"}));
        QCOMPARE(fx->shown.size(), 1);
        QCOMPARE(fx->shown.first().first, shownKind);
        if (!shownText.isEmpty())
            QCOMPARE(fx->shown.first().second, shownText);
        else
            QVERIFY(fx->shown.first().second.startsWith("data format error"));
        QCOMPARE(fx->session.user, before);
        QVERIFY(!fx->session.sameSite);
        QVERIFY(!UserRepository(fx->session.store()).getUser());
        QVERIFY(!fx->auth.getToken());
        QVERIFY(AuthRepository::isFirstTime(fx->session.store()));
    }

    void signInWithoutConnection()
    {
        fx->server().failNext("POST", "/app/login", {.kind = BackOffice::Fault::Kind::Drop, .status = 0, .body = {}}, 5);
        QVERIFY(!signIn(SignInFixture::demoEmail, SignInFixture::demoPassword));
        QCOMPARE(cubit()->state(), QStringLiteral("LoginFailed"));
        QCOMPARE(fx->shownOf("errorDialog").size(), 1);
        QCOMPARE(fx->shownOf("errorDialog").first(), QStringLiteral("failureNoNetwork"));
        QVERIFY(!fx->session.user);
    }

    void sameSiteFollowsTheLastCompleteSession()
    {
        fx->addOtherSiteUser();
        QVERIFY(signIn(SignInFixture::demoEmail, SignInFixture::demoPassword));
        QVERIFY(!fx->session.sameSite);
        // Out and in again on the same site, without a restart.
        signOut();
        // The trainee has no shift: the open-shift dialog holds the attempt,
        // but the session is in force from the moment it is stored.
        QFuture<bool> attempt = cubit()->login(fx->navigator()->currentPage(),
                                               LoginDTO{SignInFixture::traineeEmail, SignInFixture::traineePassword});
        QTRY_VERIFY(isOpenShiftShowing());
        QVERIFY(!attempt.isFinished());
        QCOMPARE(cubit()->state(), QStringLiteral("LoginLoading"));
        QVERIFY(fx->session.sameSite);
        QCOMPARE(fx->session.user->user->email, SignInFixture::traineeEmail);
    }

    void sameSiteAfterRestartAndHalfFailedSignIn()
    {
        fx->addOtherSiteUser();
        QVERIFY(signIn(SignInFixture::demoEmail, SignInFixture::demoPassword)); // site 10
        signOut();
        // The other site's sign-in fails while storing the session: nothing
        // of it is in force.
        fx->store.close();
        QVERIFY(!signIn("other@zorvi.test", "other-pass-789"));
        QVERIFY(fx->store.init());
        QCOMPARE(fx->session.user->siteId, 10);
        QCOMPARE(fx->shownOf("errorDialog").size(), 1);
        // Its next attempt is not the same site as the last complete session.
        QVERIFY(signIn("other@zorvi.test", "other-pass-789"));
        QVERIFY(!fx->session.sameSite);
        QCOMPARE(fx->session.user->siteId, 20);
        // Signed in and restarted: the stored session is restored...
        restart();
        QCOMPARE(fx->session.user->siteId, 20);
        // ...but after a sign-out and a restart there is nothing to compare with.
        signOut();
        restart();
        QVERIFY(!fx->session.user);
        QVERIFY(signIn("other@zorvi.test", "other-pass-789"));
        QVERIFY(!fx->session.sameSite);
    }

    void signOutKeepsQueuedSalesAndWarns_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("warning");
        QTest::newRow("two queued") << R"([{"invoice_no": "A-1"}, {"invoice_no": "A-2"}])" << true
                                    << "2 offline invoices are kept on this machine. Sign in again to upload them.";
        QTest::newRow("empty queue") << "[]" << false << "";
        QTest::newRow("unreadable queue") << "{oops" << true
                                          << "? offline invoices are kept on this machine. Sign in again to upload them.";
    }
    void signOutKeepsQueuedSalesAndWarns()
    {
        QFETCH(QString, queue);
        QFETCH(bool, kept);
        QFETCH(QString, warning);
        QVERIFY(signIn(SignInFixture::demoEmail, SignInFixture::demoPassword));
        fx->navigator()->pushReplacementNamed("/HomeScreen");
        // The home screen's start-up load writes numbering of its own: let it
        // land before the keys below are set, so sign-out is what clears them.
        QTRY_VERIFY_WITH_TIMEOUT(fx->navigator()->findChild<HomeScreen *>() &&
                                     fx->navigator()->findChild<HomeScreen *>()->holders()->payCubit()->initData(),
                                 30000);
        fx->store.saveData(StorageKeys::invoice, queue);
        fx->store.saveData(StorageKeys::invoiceNumber, QStringLiteral("A-2"));
        fx->store.saveData(StorageKeys::pendingInvoice, QStringLiteral("[]"));
        fx->store.saveData(StorageKeys::todayInvoices, QStringLiteral("[]"));
        fx->store.saveData(StorageKeys::orderNumber, qint64(4));
        ShiftsRepository(fx->session).saveSales(Sales{});
        fx->shown.clear();

        signOut();
        QCOMPARE(fx->store.getData(StorageKeys::invoice).isValid(), kept);
        if (kept) {
            // The same sales, whichever way the store writes the list out.
            const QString stored = fx->store.getData(StorageKeys::invoice).toString();
            const Json read = Json::parse(stored.toStdString(), nullptr, false);
            QVERIFY(read.is_discarded() ? stored == queue : read == Json::parse(queue.toStdString()));
        }
        for (const QString &key : {StorageKeys::invoiceNumber, StorageKeys::pendingInvoice, StorageKeys::todayInvoices,
                                   StorageKeys::user})
            QVERIFY2(!fx->store.getData(key).isValid(), qPrintable(key));
        // The order counter and the shift's totals are not the sign-out's.
        QCOMPARE(fx->store.getInt(StorageKeys::orderNumber, 0), 4);
        QVERIFY(fx->store.getData(StorageKeys::sales).isValid());
        QVERIFY(!fx->auth.getToken());
        QVERIFY(AuthRepository::isFirstTime(fx->session.store()));
        // The sign-in page, with the warning over it when sales are still queued.
        QCOMPARE(fx->routes().value(0), QStringLiteral("/LoginScreen"));
        QCOMPARE(fx->routes().size(), warning.isEmpty() ? 1 : 2);
        QCOMPARE(fx->shownOf("warningDialog"), warning.isEmpty() ? QStringList{} : QStringList{warning});
        // Sign-out leaves the session of this run in place for the next comparison.
        QCOMPARE(fx->session.user->user->email, SignInFixture::demoEmail);
    }

    // Nothing of the cashier who signed out stays in force: no token in the
    // held session or in the next call, no rights from their start-up data,
    // no e-mail or password on the sign-in form.
    void signOutLeavesNothingOfTheCashier()
    {
        cubit()->setEmail(SignInFixture::demoEmail);
        cubit()->setPassword(SignInFixture::demoPassword);
        QVERIFY(signIn(SignInFixture::demoEmail, SignInFixture::demoPassword));
        QVERIFY(cubit()->password().isEmpty()); // gone once the attempt ended
        Init loaded;
        loaded.userSettings = UserSettings::denyAll();
        loaded.userSettings.canUpdatePrice = true;
        fx->session.setInit(loaded);
        QVERIFY(fx->session.rights().canUpdatePrice);
        QVERIFY(fx->session.user->token);

        signOut();
        QVERIFY(!fx->session.user->token);
        QVERIFY(!fx->session.init());
        QVERIFY(!fx->session.rights().canUpdatePrice);
        QVERIFY(cubit()->email().isEmpty());
        QVERIFY(cubit()->password().isEmpty());
        QVERIFY(!cubit()->validEmail() && !cubit()->validPass());
        const ApiReply echo = await(fx->session.api().get(fx->bo.url(QStringLiteral("/test/echo"))));
        QCOMPARE(QString::fromStdString(echo.body["headers"]["authorization"].get<std::string>()),
                 QStringLiteral("Bearer null"));
    }
};

QTEST_MAIN(TestLoginCubit)
#include "tst_login_cubit_keyring.moc"
