#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/cubit/language/language_cubit.h"
#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/repository/categories_repository.h"
#include "core/repository/expenses_repo.h"
#include "core/repository/orders_repo.h"
#include "core/repository/sizes_repository.h"
#include "core/repository/tables_repository.h"
#include "core/repository/user_repository.h"
#include "core/utils/version_check.h"
#include "core/session/session.h"
#include "base/app_settings.h"
#include "test_support.h"

static QString str(const Json &j)
{
    return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString::fromStdString(j.dump());
}

// A TCP relay in front of the back office that swallows the first
// `stalls` connections (they connect, and then nothing: the TLS handshake
// never completes) and relays every later one, byte for byte.
class StallingRelay : public QTcpServer
{
public:
    StallingRelay(quint16 target, int stalls) : _target(target), _stalls(stalls)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = nextPendingConnection()) {
                ++connections;
                if (_stalls > 0) {
                    --_stalls;
                    continue; // kept open, never read
                }
                auto *out = new QTcpSocket(in);
                connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                connect(out, &QTcpSocket::connected, in, [in, out] { out->write(in->readAll()); });
                connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
                connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
                out->connectToHost(QHostAddress::LocalHost, _target);
            }
        });
    }
    int connections = 0;

private:
    quint16 _target;
    int _stalls;
};

// Calls of the code that has no session of its own and is handed the
// client by its owner: each row names one, the path it asks for and how a
// session's owner starts it.
template <typename T>
QFuture<void> ended(QFuture<T> call)
{
    return call.then(QtFuture::Launch::Sync, [](QFuture<T>) {});
}
struct OwnedCall
{
    const char *name;
    QString path;
    std::function<QFuture<void>(Session &)> start;
};
const QList<OwnedCall> &ownedCalls()
{
    static const QList<OwnedCall> calls{
        {"categories", QStringLiteral("/app/categories"), [](Session &s) { return ended(CategoriesRepository(s).getCategories()); }},
        {"tables", QStringLiteral("/api/load-all-tables"), [](Session &s) { return ended(TablesRepository(s).getTables()); }},
        {"free a table", QStringLiteral("/api/menu-tables/empty-table/2"), [](Session &s) { return ended(TablesRepository(s).deleteTable(2)); }},
        {"measurement sets", QStringLiteral("/api/tailoring-sizes"), [](Session &s) { return ended(SizesRepository(s.api()).getSizes(2)); }},
        {"suppliers", QStringLiteral("/api/supplier-selection"), [](Session &s) { return ended(ExpensesRepo(s.api()).getSuppliers()); }},
        {"order ready", QStringLiteral("/api/change-invoice-status"), [](Session &s) { return ended(OrdersRepo::changeOrderStatusToReady(s.api(), 501)); }},
        {"sign-in", QStringLiteral("/app/login"), [](Session &s) { return ended(UserRepository::login(s.api(), {QStringLiteral("cashier@zorvi.test"), QStringLiteral("demo-pass-123")})); }},
        {"version", QStringLiteral("/app/version"), [](Session &s) { return ended(VersionCheck::checkVersion(s.api(), nullptr, false)); }},
    };
    return calls;
}

class TestApiService : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeFixture> bo;
    Session session; // whose client the calls go through, with its language
    AuthRepository auth;

    enum Verb { Get, Post, Put, Delete };
    QFuture<ApiReply> call(Verb verb, const QString &url)
    {
        switch (verb) {
        case Get: return session.api().get(url);
        case Post: return session.api().post(url, Json{{"a", 1}});
        case Put: return session.api().put(url, Json{{"a", 1}});
        case Delete: return session.api().remove(url);
        }
        return {};
    }
    // The text a caller would show for the failure, or "" when a reply came.
    static QString failureOf(QFuture<ApiReply> f)
    {
        try {
            await(f);
            return {};
        } catch (const ApiException &e) {
            return e.toString();
        } catch (const TransportException &e) {
            return QStringLiteral("transport: ") + e.message();
        }
    }

private Q_SLOTS:
    void init()
    {
        qunsetenv("ZORVI_CONNECT_TIMEOUT_MS");
        qunsetenv("ZORVI_REPLY_TIMEOUT_MS");
        qunsetenv("ZORVI_CERTIFICATE");
        bo = std::make_unique<BackOfficeFixture>();
        auth.removeToken();
        startRestClient(session, auth.tokens());
        session.language = QStringLiteral("en");
    }
    void cleanup() { bo.reset(); }

    void statusRules_data()
    {
        QTest::addColumn<int>("verb");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("isReply");
        QTest::newRow("GET 200") << int(Get) << 200 << true;
        QTest::newRow("GET 404 is a reply") << int(Get) << 404 << true;
        QTest::newRow("GET 500 is a reply") << int(Get) << 500 << true;
        QTest::newRow("GET 401 fails") << int(Get) << 401 << false;
        QTest::newRow("GET 403 fails") << int(Get) << 403 << false;
        QTest::newRow("POST 403 is a reply") << int(Post) << 403 << true;
        QTest::newRow("POST 422 is a reply") << int(Post) << 422 << true;
        QTest::newRow("POST 401 fails") << int(Post) << 401 << false;
        QTest::newRow("update 401 is a reply") << int(Put) << 401 << true;
        QTest::newRow("update 500 is a reply") << int(Put) << 500 << true;
        QTest::newRow("delete 403 is a reply") << int(Delete) << 403 << true;
    }
    void statusRules()
    {
        QFETCH(int, verb);
        QFETCH(int, status);
        QFETCH(bool, isReply);
        auto f = call(Verb(verb), bo->url(QStringLiteral("/test/echo?status=%1").arg(status)));
        if (isReply) {
            const ApiReply r = await(f);
            QCOMPARE(r.status, status);
            QVERIFY(r.bodyIsJson);
        } else {
            QVERIFY_THROWS_EXCEPTION(ApiException, await(f));
        }
    }

    void headersCarryTokenAndLanguageOfTheMoment()
    {
        ApiReply r = await(session.api().get(bo->url(QStringLiteral("/test/echo"))));
        QCOMPARE(str(r.body["headers"]["authorization"]), QStringLiteral("Bearer null"));
        QCOMPARE(str(r.body["headers"]["lang"]), QStringLiteral("en"));

        await(auth.setToken(QStringLiteral("7|abc")));
        session.language = QStringLiteral("ar");
        r = await(session.api().post(bo->url(QStringLiteral("/test/echo")), Json::object()));
        QCOMPARE(str(r.body["headers"]["authorization"]), QStringLiteral("Bearer 7|abc"));
        QCOMPARE(str(r.body["headers"]["lang"]), QStringLiteral("ar"));
        QCOMPARE(str(r.body["headers"]["content-type"]), QStringLiteral("application/json"));
    }

    // Two clients in one process, each with its session, speak to their own
    // back office: every call lands only where it was sent, with its own
    // client's token and language, a token change or a refused session in
    // one leaves the other as it was.
    void twoClientsTalkToTheirOwnBackOffices()
    {
        BackOffice other; // a second back office beside init()'s, on its own port
        QVERIFY(other.start(0, -1));
        QVERIFY(other.url() != bo->backOffice().url());
        Session firstSession, secondSession;
        firstSession.language = QStringLiteral("en");
        secondSession.language = QStringLiteral("ar");
        QString firstToken = QStringLiteral("1|first"), secondToken = QStringLiteral("2|second");
        ApiClient first, second;
        first.start([&] { return std::optional<QString>(firstToken); }, firstSession);
        second.start([&] { return std::optional<QString>(secondToken); }, secondSession);
        firstSession.setApi(first);
        secondSession.setApi(second);
        int firstRefused = 0, secondRefused = 0;
        first.setSessionRefusedHandler([&] { ++firstRefused; });
        second.setSessionRefusedHandler([&] { ++secondRefused; });
        bo->backOffice().clearRequests();
        other.clearRequests();

        const auto heard = [](const ApiReply &r) {
            return str(r.body["method"]) + QLatin1Char(' ') + str(r.body["headers"]["authorization"])
                   + QLatin1Char(' ') + str(r.body["headers"]["lang"]);
        };
        QCOMPARE(heard(await(firstSession.api().get(bo->url(QStringLiteral("/test/echo"))))),
                 QStringLiteral("GET Bearer 1|first en"));
        QCOMPARE(heard(await(secondSession.api().post(other.url() + QStringLiteral("/test/echo"), Json{{"a", 1}}))),
                 QStringLiteral("POST Bearer 2|second ar"));

        firstToken = QStringLiteral("1|renewed");
        QCOMPARE(heard(await(second.get(other.url() + QStringLiteral("/test/echo")))),
                 QStringLiteral("GET Bearer 2|second ar"));
        QCOMPARE(heard(await(first.get(bo->url(QStringLiteral("/test/echo"))))),
                 QStringLiteral("GET Bearer 1|renewed en"));

        QVERIFY(!failureOf(second.get(other.url() + QStringLiteral("/test/echo?status=401"))).isEmpty());
        waitUntil([&] { return secondRefused == 1; }, QStringLiteral("the second client's refusal handler"));
        QCOMPARE(heard(await(first.get(bo->url(QStringLiteral("/test/echo"))))),
                 QStringLiteral("GET Bearer 1|renewed en"));
        QCOMPARE(firstRefused, 0);

        // Each back office heard only its own client's calls.
        QCOMPARE(bo->backOffice().requests().size(), 3);
        QCOMPARE(other.requests().size(), 3);
        for (const auto &r : bo->backOffice().requests())
            QVERIFY2(r.token.startsWith(QLatin1String("1|")), qPrintable(r.token));
        for (const auto &r : other.requests())
            QCOMPARE(r.token, QStringLiteral("2|second"));
    }

    // Two tills in one process, each session with its own client, token and
    // back office: a call of code handed its client by its owner reaches the
    // back office its client was started on, with its own session's token
    // only, though the other till's call is on its way meanwhile and the
    // settings name neither back office any more.
    void ownersHandTheirClientToWhatTheyCall_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < ownedCalls().size(); ++i)
            QTest::newRow(ownedCalls()[i].name) << i;
    }
    void ownersHandTheirClientToWhatTheyCall()
    {
        QFETCH(int, row);
        const OwnedCall &call = ownedCalls()[row];
        BackOffice other; // a second back office beside init()'s, on its own port
        QVERIFY(other.start(0, -1));
        QTcpSocket closed; // a third address, where nobody listens
        QVERIFY(closed.bind(QHostAddress::LocalHost, 0));
        const QString firstToken = bo->backOffice().issueToken(1), secondToken = other.issueToken(1);
        const auto pointAt = [](const QString &server) {
            qputenv("ZORVI_API_SERVER", server.toUtf8());
            AppSettings::reload();
        };
        Session first, second;
        pointAt(bo->backOffice().url());
        startRestClient(first, [firstToken] { return std::optional<QString>(firstToken); });
        pointAt(other.url());
        startRestClient(second, [secondToken] { return std::optional<QString>(secondToken); });
        pointAt(QStringLiteral("https://127.0.0.1:%1").arg(closed.localPort()));
        bo->backOffice().clearRequests();

        const QFuture<void> firstCall = call.start(first);
        const QFuture<void> secondCall = call.start(second);
        await(firstCall);
        await(secondCall);
        pointAt(bo->backOffice().url());

        const auto heard = [&call](const BackOffice &office) {
            QStringList tokens;
            for (const auto &r : office.requestsTo(call.path))
                tokens << r.token;
            return tokens;
        };
        QCOMPARE(heard(bo->backOffice()), QStringList{firstToken});
        QCOMPARE(heard(other), QStringList{secondToken});
    }

    void updateIsPostWithMethodPutAndDeleteSendsEmptyObject()
    {
        ApiReply r = await(session.api().put(bo->url(QStringLiteral("/test/echo")), Json{{"name", "x"}}));
        const auto put = bo->backOffice().requestsTo(QStringLiteral("/test/echo")).last();
        QCOMPARE(put.verb, QStringLiteral("POST"));
        QCOMPARE(put.query.queryItemValue(QStringLiteral("_method")), QStringLiteral("put"));
        QCOMPARE(str(r.body["body"]), QStringLiteral(R"({"name":"x"})"));

        r = await(session.api().remove(bo->url(QStringLiteral("/test/echo"))));
        QCOMPARE(str(r.body["method"]), QStringLiteral("DELETE"));
        QCOMPARE(str(r.body["body"]), QStringLiteral("{}"));
    }

    void queryParametersAreSent()
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("limit"), QStringLiteral("1000"));
        q.addQueryItem(QStringLiteral("page"), QStringLiteral("2"));
        const ApiReply r = await(session.api().get(bo->url(QStringLiteral("/test/echo")), q));
        QCOMPARE(str(r.body["query"]["limit"]), QStringLiteral("1000"));
        QCOMPARE(str(r.body["query"]["page"]), QStringLiteral("2"));
    }

    void foreignCertificateIsRefused()
    {
        BackOffice foreign;
        const QString dir = qEnvironmentVariable("ZORVI_TEST_DATA") + QStringLiteral("/foreign/");
        foreign.setCertificateFiles(dir + "server.pem", dir + "server.key");
        QVERIFY(foreign.start(0, -1));
        QVERIFY(!failureOf(session.api().get(foreign.url() + "/test/echo")).isEmpty());
        QVERIFY(failureOf(session.api().put(foreign.url() + "/test/echo")).startsWith("transport: "));
        QVERIFY(foreign.requests().isEmpty());
    }

    void missingCertificateFileMakesEveryCallFail()
    {
        qputenv("ZORVI_CERTIFICATE", "/nonexistent/server.pem");
        AppSettings::reload();
        startRestClient(session, auth.tokens());
        QVERIFY(session.api().trust().certificates().isEmpty());
        QVERIFY(!failureOf(session.api().get(bo->url(QStringLiteral("/test/echo")))).isEmpty());
        QVERIFY(bo->backOffice().requests().isEmpty());
    }

    void connectTimeOut()
    {
        // A peer that accepts the TCP connection but never speaks TLS.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        qputenv("ZORVI_CONNECT_TIMEOUT_MS", "300");
        AppSettings::reload();
        const QString url = QStringLiteral("https://127.0.0.1:%1/test/echo").arg(silent.serverPort());
        QCOMPARE(failureOf(session.api().get(url)), QStringLiteral("Exception: Connection TimeOut"));
        QCOMPARE(failureOf(session.api().post(url, Json::object())), QStringLiteral("Exception: Connection TimeOut"));
        try {
            await(session.api().put(url));
            QFAIL("update should fail");
        } catch (const TransportException &e) {
            QCOMPARE(e.kind(), TransportException::Kind::ConnectTimeout);
        }
    }

    void stalledReplyEnds()
    {
        qputenv("ZORVI_REPLY_TIMEOUT_MS", "400");
        AppSettings::reload();
        bo->backOffice().failNext(QStringLiteral("POST"), QStringLiteral("/test/echo"), {.kind = BackOffice::Fault::Kind::Stall});
        const QString failure = failureOf(session.api().post(bo->url(QStringLiteral("/test/echo")), Json::object()));
        QCOMPARE(failure, QStringLiteral("Exception: Receive TimeOut"));
    }

    void droppedConnectionAndMalformedBody()
    {
        // The transport resends once on a closed connection, so every attempt is dropped.
        bo->backOffice().failNext(QStringLiteral("POST"), QStringLiteral("/test/echo"), {.kind = BackOffice::Fault::Kind::Drop}, 5);
        QVERIFY(!failureOf(session.api().post(bo->url(QStringLiteral("/test/echo")), Json::object())).isEmpty());

        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/test/echo"), {.kind = BackOffice::Fault::Kind::Malformed, .status = 200});
        const ApiReply r = await(session.api().get(bo->url(QStringLiteral("/test/echo"))));
        QCOMPARE(r.status, 200);
        QVERIFY(!r.bodyIsJson);
        QVERIFY(r.body->is_null());
        QVERIFY(!r.raw.isEmpty()); // the bytes of a body that is not JSON are kept
        QCOMPARE(r.bytes, r.raw.size());
    }

    // One stalled TLS handshake must not send every later call to its
    // time-out: the next call opens a fresh connection and is answered.
    void stalledHandshakeDoesNotStickToLaterCalls()
    {
        StallingRelay relay(bo->backOffice().port(), 1);
        QVERIFY(relay.listen(QHostAddress::LocalHost));
        qputenv("ZORVI_CONNECT_TIMEOUT_MS", "2000");
        AppSettings::reload();
        const QString url = QStringLiteral("https://127.0.0.1:%1/test/echo").arg(relay.serverPort());
        QCOMPARE(failureOf(session.api().post(url, Json::object())), QStringLiteral("Exception: Connection TimeOut"));
        // A call kept waiting on the stalled connection would time out too.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(failureOf(session.api().post(url, Json{{"n", i}})), QString());
        QCOMPARE(bo->backOffice().requestsTo(QStringLiteral("/test/echo")).size(), 3);
    }

    // Qt must not post a body again by itself after a dropped connection: a
    // shift or a customer would be booked twice. Fresh and kept connections.
    void droppedPostIsNotSentAgain_data()
    {
        QTest::addColumn<bool>("keptConnection");
        QTest::newRow("fresh connection") << false;
        QTest::newRow("kept connection") << true;
    }
    void droppedPostIsNotSentAgain()
    {
        QFETCH(bool, keptConnection);
        await(auth.setToken(bo->backOffice().issueToken(1)));
        if (keptConnection)
            QCOMPARE(await(session.api().get(bo->url(QStringLiteral("/test/echo")))).status, 200);
        const QString shift = QStringLiteral("/app/shift");
        bo->backOffice().failNext(QString(), shift, {.kind = BackOffice::Fault::Kind::Drop}, 5);
        QVERIFY(!failureOf(session.api().post(bo->url(shift), Json{{"open_cash", 100}})).isEmpty());
        QVERIFY(failureOf(session.api().put(bo->url(shift), Json{{"open_cash", 100}})).startsWith("transport: "));
        QTest::qWait(200); // a re-send would be on its way by now
        QCOMPARE(bo->backOffice().requestsTo(shift).size(), 2);
        // The client is not stuck afterwards.
        QCOMPARE(await(session.api().get(bo->url(QStringLiteral("/test/echo")))).status, 200);
    }

    // A strict back office refuses any other language than "ar" and "en".
    void languageHeaderIsArabicOrEnglish_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("header");
        QTest::newRow("ar") << "ar" << "ar";
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("C (no language)") << "C" << "en";
        QTest::newRow("fr") << "fr" << "en";
        QTest::newRow("unset") << "" << "en";
    }
    void languageHeaderIsArabicOrEnglish()
    {
        QFETCH(QString, language);
        QFETCH(QString, header);
        session.language = language;
        const ApiReply r = await(session.api().get(bo->url(QStringLiteral("/test/echo"))));
        QCOMPARE(str(r.body["headers"]["lang"]), header);
    }
    void programLanguageIsArabicOrEnglish_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("C.UTF-8") << "C.UTF-8" << "en";
        QTest::newRow("C") << "C" << "en";
        QTest::newRow("fr_FR") << "fr_FR" << "en";
        QTest::newRow("en_GB") << "en_GB" << "en";
        QTest::newRow("ar_SA") << "ar_SA" << "ar";
    }
    void programLanguageIsArabicOrEnglish()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        Session own;
        LanguageCubit cubit(own, locale);
        QCOMPARE(cubit.defaultLanguage(), language);
    }

    // Nothing goes out in the clear: an http address is refused before any
    // connection, and the configured server address must be https.
    void plainHttpIsRefused()
    {
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1/test/echo").arg(plain.serverPort());
        QCOMPARE(failureOf(session.api().get(url)), QStringLiteral("Exception: Only https addresses are called"));
        QVERIFY(failureOf(session.api().put(url)).startsWith("transport: "));
        QTest::qWait(100);
        QVERIFY(!plain.hasPendingConnections());

        QVERIFY(!ApiService::serverAddressProblem(AppSettings::current().apiServer));
        qputenv("ZORVI_API_SERVER", QByteArrayLiteral("http://127.0.0.1:8080"));
        AppSettings::reload();
        const auto problem = ApiService::serverAddressProblem(AppSettings::current().apiServer);
        QVERIFY(problem && problem->contains("http://127.0.0.1:8080") && problem->contains("https"));
    }

    // The program ships no trust anchor: the test authority is trusted only
    // where the demo or a test names it.
    void noBuiltInTrustAnchor()
    {
        qunsetenv("ZORVI_CERTIFICATE");
        qunsetenv("ZORVI_SETTINGS");
        AppSettings::reload();
        QVERIFY(AppSettings::current().certificatePath().isEmpty());
        startRestClient(session, auth.tokens());
        QVERIFY(session.api().trust().certificates().isEmpty());
        QVERIFY(!failureOf(session.api().get(bo->url(QStringLiteral("/test/echo")))).isEmpty());
        QVERIFY(bo->backOffice().requests().isEmpty());
    }

    // Texts typed by the cashier travel as typed.
    // Started again on one session (as a test starts it per function), the
    // client holds one handler for that session's going, and none once it
    // is started on another.
    void startingAgainOnOneSessionConnectsOnce()
    {
        struct Handlers : QObject
        {
            static int of(const QObject *o) { return (o->*(&Handlers::receivers))(SIGNAL(destroyed(QObject *))); }
        };
        ApiClient client;
        Session mine;
        const int none = Handlers::of(mine.context());
        for (int i = 0; i < 5; ++i)
            client.start(auth.tokens(), mine);
        QCOMPARE(Handlers::of(mine.context()), none + 1);
        client.start(auth.tokens(), session);
        QCOMPARE(Handlers::of(mine.context()), none);
    }

    void queryTextsAreSentLiterally()
    {
        QUrlQuery q;
        for (const QString &text : {QStringLiteral("100%25"), QStringLiteral("a+b c"), QStringLiteral("50%"),
                                    QStringLiteral("x&y=z")})
            ApiService::addLiteralQueryItem(q, QStringLiteral("code"), text);
        const ApiReply r = await(session.api().get(bo->url(QStringLiteral("/test/echo")), q));
        const auto sent = bo->backOffice().requestsTo(QStringLiteral("/test/echo")).last().query;
        QCOMPARE(sent.allQueryItemValues(QStringLiteral("code"), QUrl::FullyDecoded),
                 (QStringList{"100%25", "a+b c", "50%", "x&y=z"}));
        QCOMPARE(r.status, 200);
    }
};

QTEST_MAIN(TestApiService)
#include "tst_api_service.moc"
