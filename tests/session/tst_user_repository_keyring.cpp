/*
 * Runs UserRepository against a test back office and checks what it leaves in the local store, in
 * the credential store and in its own memory. Qt Test calls init before and cleanup after each
 * test or data row, all on one object, so auth, store and session carry over while the back office
 * is made anew. Tests script the server's failures with failNext before the call they are meant
 * for. Where a result must come from storage and not from memory, it is read through a new
 * UserRepository or AuthRepository.
 */
#include <QFile>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/repository/user_repository.h"
#include "core/session/session.h"
#include "store_fixture.h"
#include "test_support.h"

// Signing in, keeping the session across restarts without its token,
// signing out, and taking the store logo, against the TLS back office.
class TestUserRepository : public QObject, StoreFixture // its session is handed to the tested code
{
    Q_OBJECT

    std::unique_ptr<BackOfficeFixture> bo;
    AuthRepository auth;
    BackOffice &server() { return bo->backOffice(); }

    static const inline QString demoEmail = QStringLiteral("cashier@zorvi.test");
    static const inline QString demoPassword = QStringLiteral("demo-pass-123");

    // Sends the login, reads the reply and stores the session through repo. A refusal ends the
    // process with qFatal, so out.session is dereferenced only for an accepted login. The returned
    // copy still holds the token, which lets a caller compare it with what was stored.
    UserModel signIn(UserRepository &repo)
    {
        const LoginOutcome out = UserRepository::readLoginReply(await(UserRepository::login(session.api(), {demoEmail, demoPassword})));
        if (!out.accepted())
            qFatal("demo sign-in refused");
        await(repo.saveSession(*out.session));
        return *out.session;
    }

    // Writes a probe, reopens the store and looks for it: only a store that outlives close() gives
    // it back. The probe is removed whatever the answer, so it does not linger in the test that
    // asked.
    bool storePersists()
    {
        store.saveData(QStringLiteral("persist_probe"), true);
        store.close();
        store.init();
        const bool kept = store.getData(QStringLiteral("persist_probe")).isValid();
        store.removeData(QStringLiteral("persist_probe"));
        return kept;
    }

    static QByteArray demoLogo()
    {
        QFile f(BackOffice::dataDir() + QStringLiteral("/logo_black.png"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private Q_SLOTS:
    void init()
    {
        bo = std::make_unique<BackOfficeFixture>();
        store.close();
        QVERIFY(store.init());
        // auth and the credential store outlive the previous test, so its token has to go before
        // the REST client is started on auth.tokens(); otherwise checks such as !auth.getToken()
        // in signInRefusals could see it.
        await(auth.removeToken());
        startRestClient(session, auth.tokens());
        session.language = QStringLiteral("en");
    }
    void cleanup()
    {
        store.close();
        bo.reset();
    }

    void signInKeepsTheSessionWithoutItsToken()
    {
        UserRepository repo(store, &auth);
        // This local session hides the fixture's member of the same name: below, it is the
        // signed-in user's model and not the REST session.
        const UserModel session = signIn(repo);
        QCOMPARE(session.siteId, 10);
        QCOMPARE(session.user->id, 1);
        QCOMPARE(session.user->shiftId, 31);

        const QString stored = store.getData(UserRepository::userKey).toString();
        QVERIFY(!stored.isEmpty());
        // Both the token's value and the word token are looked for, so not even an empty field for
        // it may stay in the stored text.
        QVERIFY(!stored.contains(*session.token));
        QVERIFY(!stored.contains(QStringLiteral("token")));
        QVERIFY(!store.getData(AuthRepository::tokenKey).isValid());

        // The token sits in the credential store and the back office takes it.
        AuthRepository fresh;
        // This AuthRepository took no part in the sign-in, so the token it returns after loadToken
        // must have been written out by saveSession.
        await(fresh.loadToken());
        QCOMPARE(fresh.getToken(), session.token);
        QCOMPARE(server().userOfToken(*auth.getToken()), 1);

        UserRepository later(store, &auth);
        UserModel expected = session;
        expected.token.reset();
        // getUser reads the store and user() then returns what was read, so the order of the two
        // checks matters: nothing else has given later a session.
        QCOMPARE(later.getUser(), expected);
        QCOMPARE(later.user(), expected);
    }

    // A row pairs a password and an optional scripted answer with the expected end: refused is a
    // LoginOutcome that is not accepted, format a DataFormatError, error an ApiException. The text
    // need only occur somewhere in the message.
    void signInRefusals_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("faultKind"); // -1: no fault
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QString>("faultBody");
        QTest::addColumn<QString>("outcome"); // refused / format / error
        QTest::addColumn<QString>("text");
        using K = BackOffice::Fault::Kind;
        QTest::newRow("wrong password: status 0 with message")
            << "wrong-pass" << -1 << 0 << "" << "refused" << "These credentials do not match our records.";
        QTest::newRow("missing password: 422") << "" << -1 << 0 << "" << "refused" << "The given data was invalid.";
        QTest::newRow("500 without message") << demoPassword << int(K::Status) << 500 << "{}" << "refused" << "login_fail";
        // Status is compared as a number, so 0.0 counts as 0 and refuses the login. The text "0"
        // in the next row does not: reading goes on and stops at the status field, whose quoted
        // name must be in the message.
        QTest::newRow("status 0 as a real number")
            << demoPassword << int(K::Status) << 200 << R"({"status": 0.0})" << "refused" << "login_fail";
        QTest::newRow("status 0 as text goes on and fails reading")
            << demoPassword << int(K::Status) << 200 << R"({"status": "0", "token": "t", "user": {"id": 1}})"
            << "format" << "\"status\"";
        QTest::newRow("2xx without token")
            << demoPassword << int(K::Status) << 200 << R"({"status": 1, "user": {"id": 1}})" << "format" << "token";
        QTest::newRow("2xx without user")
            << demoPassword << int(K::Status) << 200 << R"({"status": 1, "token": "t", "user": null})" << "format" << "user";
        QTest::newRow("malformed 2xx") << demoPassword << int(K::Malformed) << 200 << "" << "format" << "not a session";
        QTest::newRow("html 2xx") << demoPassword << int(K::Ok2xxGarbage) << 200 << "" << "format" << "not a session";
        QTest::newRow("401 fails the call") << demoPassword << int(K::Status) << 401 << "{}" << "error" << "Exception";
        QTest::newRow("dropped connection") << demoPassword << int(K::Drop) << 0 << "" << "error" << "Exception";
    }
    void signInRefusals()
    {
        QFETCH(QString, password);
        QFETCH(int, faultKind);
        QFETCH(int, faultStatus);
        QFETCH(QString, faultBody);
        QFETCH(QString, outcome);
        QFETCH(QString, text);
        if (faultKind >= 0) {
            BackOffice::Fault fault;
            fault.kind = BackOffice::Fault::Kind(faultKind);
            fault.status = faultStatus;
            // Empty text is not valid JSON, so rows without a body keep the fault's default one.
            if (!faultBody.isEmpty())
                fault.body = Json::parse(faultBody.toStdString());
            // The transport resends once on a closed connection: drop every attempt.
            server().failNext(QStringLiteral("POST"), QStringLiteral("/app/login"), fault,
                              fault.kind == BackOffice::Fault::Kind::Drop ? 5 : 1);
        }
        UserRepository repo(store, &auth);
        QString got;
        QString message;
        // Call and reading share one try. For "2xx without token" the call succeeds with 200,
        // readLoginReply throws DataFormatError, and got becomes format; for the 401 row the call
        // itself throws and got becomes error.
        try {
            const LoginOutcome out = UserRepository::readLoginReply(await(UserRepository::login(session.api(), {demoEmail, password})));
            got = out.accepted() ? QStringLiteral("accepted") : QStringLiteral("refused");
            message = out.refusal;
        } catch (const DataFormatError &e) {
            got = QStringLiteral("format");
            message = QString::fromUtf8(e.what());
        } catch (const ApiException &e) {
            got = QStringLiteral("error");
            message = e.toString();
        }
        QCOMPARE(got, outcome);
        QVERIFY2(message.contains(text), qPrintable(message));
        QVERIFY(!store.getData(UserRepository::userKey).isValid());
        QVERIFY(!auth.getToken());
    }

    void restartRestoresTheSessionWithoutToken()
    {
        // A store kept in memory would come back empty after the reopening below, which would say
        // nothing about UserRepository, so the test is skipped.
        if (!storePersists())
            QSKIP("the local store keeps values in memory only");
        UserModel session;
        {
            // The repository that signed in ends with this block, so restarted below can take the
            // session only from the store.
            UserRepository repo(store, &auth);
            session = signIn(repo);
            AuthRepository::setFirstTime(store, false);
        }
        store.close();
        QVERIFY(store.init());
        UserRepository restarted(store, &auth);
        const auto restored = restarted.getUser();
        QVERIFY(restored);
        QVERIFY(!restored->token);
        QCOMPARE(restored->siteId, session.siteId);
        QCOMPARE(restored->storeId, session.storeId);
        QCOMPARE(restored->user, session.user);
        QVERIFY(!AuthRepository::isFirstTime(store));
    }

    void signOutRemovesSessionAndToken()
    {
        QVERIFY(AuthRepository::isFirstTime(store)); // a fresh machine
        UserRepository repo(store, &auth);
        signIn(repo);
        AuthRepository::setFirstTime(store, false);
        QVERIFY(!AuthRepository::isFirstTime(store));
        // A value under another key, to show that signOut removes its own entries and does not
        // empty the whole store.
        const QString queue = QStringLiteral(R"([{"invoice_no":"inv-9"}])");
        store.saveData(QStringLiteral("invoice"), queue);

        await(repo.signOut());
        QVERIFY(!repo.user());
        QVERIFY(!store.getData(UserRepository::userKey).isValid());
        QVERIFY(AuthRepository::isFirstTime(store));
        QVERIFY(!auth.getToken());
        AuthRepository fresh;
        await(fresh.loadToken());
        QVERIFY(!fresh.getToken());
        QCOMPARE(store.getData(QStringLiteral("invoice")).toString(), queue);
        QVERIFY(!UserRepository(store, &auth).getUser());
    }

    void storedSessionReading()
    {
        UserRepository repo(store, &auth);
        repo.setUser(UserModel{1, std::nullopt, 10, 7, std::nullopt});
        QVERIFY(repo.user());
        // setUser has put a session in memory. Once the stored entry is gone, getUser returns
        // nothing and also clears the one in memory, so user() agrees with the store.
        store.removeData(UserRepository::userKey);
        QVERIFY(!repo.getUser());
        QVERIFY(!repo.user());

        // The first text is valid JSON with site_id as a string, the second is no JSON at all.
        // Both make getUser throw and both stay in the store unchanged, so a failed read destroys
        // nothing.
        for (const char *bad : {R"({"site_id": "10"})", "not json"}) {
            store.saveData(UserRepository::userKey, QString::fromLatin1(bad));
            QVERIFY_THROWS_EXCEPTION(DataFormatError, repo.getUser());
            QCOMPARE(store.getData(UserRepository::userKey).toString(), QString::fromLatin1(bad));
        }
    }

    void changePassword()
    {
        UserRepository repo(store, &auth);
        signIn(repo);
        // The two passwords differ. The 422 comes back as a reply with its status, not as an
        // exception like the 401 in signInRefusals.
        const ApiReply refused = await(UserRepository::changePass(session.api(), {QStringLiteral("new-pass-1"), QStringLiteral("other-pass")}));
        QCOMPARE(refused.status, 422);
        const ApiReply done = await(UserRepository::changePass(session.api(), {QStringLiteral("new-pass-1"), QStringLiteral("new-pass-1")}));
        QCOMPARE(done.status, 200);
        const auto put = server().requestsTo(QStringLiteral("/api/update-password"));
        // The refused request counts too: one that got 422 and one that got 200. Earlier tests add
        // nothing, because init made a new back office.
        QCOMPARE(put.size(), 2);
        QCOMPARE(put.last().method, QStringLiteral("PUT"));
        const LoginOutcome again = UserRepository::readLoginReply(await(UserRepository::login(session.api(), {demoEmail, QStringLiteral("new-pass-1")})));
        QVERIFY(again.accepted());
    }

    void logo_data()
    {
        QTest::addColumn<QString>("address"); // "{base}" stands for the back office
        QTest::addColumn<int>("faultKind");   // -1: no fault
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QString>("failure"); // empty: the logo is taken
        using K = BackOffice::Fault::Kind;
        QTest::newRow("picture") << "{base}/storage/logo_black.png" << -1 << 0 << "";
        QTest::newRow("2xx that is not a picture") << "{base}/storage/logo_black.png" << int(K::Status) << 200 << "picture";
        QTest::newRow("html 2xx") << "{base}/storage/logo_black.png" << int(K::Ok2xxGarbage) << 200 << "picture";
        QTest::newRow("404") << "{base}/storage/logo_black.png" << int(K::Status) << 404 << "HTTP 404";
        QTest::newRow("dropped") << "{base}/storage/logo_black.png" << int(K::Drop) << 0 << "could not be downloaded";
        QTest::newRow("larger than the cap") << "{base}/storage/huge_logo.png" << -1 << 0 << "larger";
        // This address and the next both fail with a message naming https: one has the wrong
        // scheme, the other is a bare file name without one.
        QTest::newRow("plain http refused") << "http://127.0.0.1:1/storage/logo_black.png" << -1 << 0 << "https";
        QTest::newRow("not an address") << "logo_black.png" << -1 << 0 << "https";
    }
    void logo()
    {
        QFETCH(QString, address);
        QFETCH(int, faultKind);
        QFETCH(int, faultStatus);
        QFETCH(QString, failure);
        // Qt Test runs logo_data before init, when this row's back office does not exist yet, so
        // the rows carry {base} and the address is filled in here.
        address.replace(QStringLiteral("{base}"), server().url());
        if (faultKind >= 0) {
            BackOffice::Fault fault;
            fault.kind = BackOffice::Fault::Kind(faultKind);
            fault.status = faultStatus;
            fault.body = Json{{"message", "not a picture"}};
            server().failNext(QStringLiteral("GET"), QStringLiteral("/storage/logo_black.png"), fault,
                              fault.kind == BackOffice::Fault::Kind::Drop ? 5 : 1);
        }
        // A logo from before, so that the failing rows can show it is kept and the picture row
        // that it is replaced.
        const QString earlier = QStringLiteral("RUFSTElFUg==");
        store.saveData(UserRepository::logoKey, earlier);
        UserRepository repo(store, &auth);
        QString error;
        try {
            await(repo.saveUserLogo(address, session.api().trust()));
        } catch (const LogoDownloadError &e) {
            error = QString::fromUtf8(e.what());
        }
        if (failure.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(repo.getUserLogo(), QString::fromLatin1(demoLogo().toBase64()));
            // A plain GET: none of the REST client's headers.
            const auto got = server().requestsTo(QStringLiteral("/storage/logo_black.png"));
            QCOMPARE(got.size(), 1);
            QVERIFY(!got.first().headers.contains(QStringLiteral("authorization")));
        } else {
            QVERIFY2(error.contains(failure), qPrintable(error));
            QCOMPARE(repo.getUserLogo(), earlier);
        }
    }

    // The logo arrives after what asked for it has gone: its store (a
    // session or test over), or the holder that asked (the cashier signed
    // out; another site may hold the store by then). It is dropped, never
    // written through the freed store nor into the one that stays.
    void logoArrivingAfterItsAskerIsDropped_data()
    {
        QTest::addColumn<bool>("storeGoes");
        QTest::addColumn<QString>("why");
        QTest::newRow("its store went") << true << QStringLiteral("store closed");
        QTest::newRow("the holder that asked went") << false << QStringLiteral("signed out");
    }
    void logoArrivingAfterItsAskerIsDropped()
    {
        QFETCH(bool, storeGoes);
        QFETCH(QString, why);
        // Hold keeps the answer back until releaseHeld, which leaves a moment in which the
        // download is under way and its asker can be destroyed.
        server().failNext(QStringLiteral("GET"), QStringLiteral("/storage/logo_black.png"),
                          BackOffice::Fault{.kind = BackOffice::Fault::Kind::Hold});
        // Declared before gone and so destroyed after it: the folder has to outlast the database
        // open in it.
        QTemporaryDir dir;
        auto gone = std::make_unique<LocalStore>();
        QVERIFY(gone->init(dir.filePath(QStringLiteral("gone.sqlite"))));
        auto holder = std::make_unique<QObject>();
        // The repository is a temporary that ends with this statement while the download still
        // waits, so the future must not rely on it. holder is passed in both rows but goes early
        // only in the second.
        QFuture<void> saved = UserRepository(storeGoes ? *gone : store, &auth).saveUserLogo(
            server().url() + QStringLiteral("/storage/logo_black.png"), session.api().trust(), holder.get());
        // Without this wait the asker could go before the request reached the server, and there
        // might be no held answer to release.
        QTRY_COMPARE(server().requestsTo(QStringLiteral("/storage/logo_black.png")).size(), 1);
        if (storeGoes)
            gone.reset();
        else
            holder.reset();
        QCOMPARE(server().releaseHeld(), 1);
        QString error;
        try {
            await(saved);
        } catch (const LogoDownloadError &e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.contains(why), qPrintable(error));
        // In the signed-out row this store was the target and still exists, so an empty logo shows
        // that nothing was written late. In the other row it shows that the logo did not land here
        // instead.
        QVERIFY(!UserRepository(store, &auth).getUserLogo());
    }

    void logoWithoutAddressChangesNothing()
    {
        store.saveData(UserRepository::logoKey, QStringLiteral("RUFSTElFUg=="));
        UserRepository repo(store, &auth);
        await(repo.saveUserLogo(std::nullopt, session.api().trust()));
        await(repo.saveUserLogo(QString(), session.api().trust()));
        QCOMPARE(repo.getUserLogo(), QStringLiteral("RUFSTElFUg=="));
        QVERIFY(server().requests().isEmpty());
    }

    void logoFromAnUntrustedServerIsRefused()
    {
        BackOffice foreign;
        // ZORVI_TEST_DATA must name the test data folder; its foreign subfolder holds a
        // certificate and key that the back office's trust does not accept.
        const QString certs = qEnvironmentVariable("ZORVI_TEST_DATA") + QStringLiteral("/foreign/");
        foreign.setCertificateFiles(certs + QStringLiteral("server.pem"), certs + QStringLiteral("server.key"));
        QVERIFY(foreign.start(0, -1));
        UserRepository repo(store, &auth);
        QVERIFY_THROWS_EXCEPTION(LogoDownloadError,
                                 await(repo.saveUserLogo(foreign.url() + QStringLiteral("/storage/logo_black.png"), session.api().trust())));
        QVERIFY(!repo.getUserLogo());
    }

    // A logo on another https host is checked against the system's roots
    // and its name, as a browser would, not against the back office's anchor.
    void logoOnAnotherHostUsesTheSystemRoots()
    {
        BackOffice other;
        const QString certs = qEnvironmentVariable("ZORVI_TEST_DATA") + QStringLiteral("/foreign/");
        other.setCertificateFiles(certs + QStringLiteral("server.pem"), certs + QStringLiteral("server.key"));
        QVERIFY(other.start(0, -1));
        // Stands in for a public authority among the system's roots.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration withRoot = before;
        withRoot.addCaCertificates(certs + QStringLiteral("ca.pem"));
        QSslConfiguration::setDefaultConfiguration(withRoot);
        // The default configuration belongs to the whole process, and a failing QVERIFY returns
        // from the function at once, so a guard puts it back on each way out. before is declared
        // earlier and is still alive when the guard runs.
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });

        UserRepository repo(store, &auth);
        const QString port = QString::number(other.port());
        await(repo.saveUserLogo(QStringLiteral("https://localhost:%1/storage/logo_black.png").arg(port), session.api().trust()));
        QVERIFY(repo.getUserLogo());
        // The same authority does not vouch for the back office's own host.
        QVERIFY(!session.api().trust().sslConfigurationFor(QUrl(server().url())).caCertificates().contains(
            QSslCertificate::fromPath(certs + QStringLiteral("ca.pem")).value(0)));
    }
};

// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file: without it
// the class would have no meta-object and the program would not link.
QTEST_MAIN(TestUserRepository)
#include "tst_user_repository_keyring.moc"
