#include <QTcpServer>
#include <QTest>

#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/utils/app_globals.h"
#include "core/utils/app_settings.h"
#include "test_support.h"

using Json = nlohmann::ordered_json;

static QString str(const Json &j)
{
    return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString::fromStdString(j.dump());
}

class TestApiService : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeFixture> bo;
    AuthRepository auth;

    enum Verb { Get, Post, Put, Delete };
    static QFuture<ApiReply> call(Verb verb, const QString &url)
    {
        switch (verb) {
        case Get: return ApiService::getApi(url);
        case Post: return ApiService::postApi(url, Json{{"a", 1}});
        case Put: return ApiService::putApi(url, Json{{"a", 1}});
        case Delete: return ApiService::deleteApi(url);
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
        ApiService::init(&auth);
        AppGlobals::currentLanguage = QStringLiteral("en");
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
        ApiReply r = await(ApiService::getApi(bo->url(QStringLiteral("/test/echo"))));
        QCOMPARE(str(r.body["headers"]["authorization"]), QStringLiteral("Bearer null"));
        QCOMPARE(str(r.body["headers"]["lang"]), QStringLiteral("en"));

        await(auth.setToken(QStringLiteral("7|abc")));
        AppGlobals::currentLanguage = QStringLiteral("ar");
        r = await(ApiService::postApi(bo->url(QStringLiteral("/test/echo")), Json::object()));
        QCOMPARE(str(r.body["headers"]["authorization"]), QStringLiteral("Bearer 7|abc"));
        QCOMPARE(str(r.body["headers"]["lang"]), QStringLiteral("ar"));
        QCOMPARE(str(r.body["headers"]["content-type"]), QStringLiteral("application/json"));
    }

    void updateIsPostWithMethodPutAndDeleteSendsEmptyObject()
    {
        ApiReply r = await(ApiService::putApi(bo->url(QStringLiteral("/test/echo")), Json{{"name", "x"}}));
        const auto put = bo->backOffice().requestsTo(QStringLiteral("/test/echo")).last();
        QCOMPARE(put.verb, QStringLiteral("POST"));
        QCOMPARE(put.query.queryItemValue(QStringLiteral("_method")), QStringLiteral("put"));
        QCOMPARE(str(r.body["body"]), QStringLiteral(R"({"name":"x"})"));

        r = await(ApiService::deleteApi(bo->url(QStringLiteral("/test/echo"))));
        QCOMPARE(str(r.body["method"]), QStringLiteral("DELETE"));
        QCOMPARE(str(r.body["body"]), QStringLiteral("{}"));
    }

    void queryParametersAreSent()
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("limit"), QStringLiteral("1000"));
        q.addQueryItem(QStringLiteral("page"), QStringLiteral("2"));
        const ApiReply r = await(ApiService::getApi(bo->url(QStringLiteral("/test/echo")), q));
        QCOMPARE(str(r.body["query"]["limit"]), QStringLiteral("1000"));
        QCOMPARE(str(r.body["query"]["page"]), QStringLiteral("2"));
    }

    void foreignCertificateIsRefused()
    {
        BackOffice foreign;
        const QString dir = QStringLiteral(ZORVI_TEST_DATA "/foreign/");
        foreign.setCertificateFiles(dir + "server.pem", dir + "server.key");
        QVERIFY(foreign.start(0, -1));
        QVERIFY(!failureOf(ApiService::getApi(foreign.url() + "/test/echo")).isEmpty());
        QVERIFY(failureOf(ApiService::putApi(foreign.url() + "/test/echo")).startsWith("transport: "));
        QVERIFY(foreign.requests().isEmpty());
    }

    void missingCertificateFileMakesEveryCallFail()
    {
        qputenv("ZORVI_CERTIFICATE", "/nonexistent/server.pem");
        AppSettings::reload();
        ApiService::init(&auth);
        QVERIFY(ApiService::trustedCertificates().isEmpty());
        QVERIFY(!failureOf(ApiService::getApi(bo->url(QStringLiteral("/test/echo")))).isEmpty());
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
        QCOMPARE(failureOf(ApiService::getApi(url)), QStringLiteral("Exception: Connection TimeOut"));
        QCOMPARE(failureOf(ApiService::postApi(url, Json::object())), QStringLiteral("Exception: Connection TimeOut"));
        try {
            await(ApiService::putApi(url));
            QFAIL("update should fail");
        } catch (const TransportException &e) {
            QCOMPARE(e.kind(), TransportException::Kind::ConnectTimeout);
        }
    }

    void stalledReplyEnds()
    {
        qputenv("ZORVI_REPLY_TIMEOUT_MS", "400");
        AppSettings::reload();
        bo->backOffice().failNext(QStringLiteral("POST"), QStringLiteral("/test/echo"), {BackOffice::Fault::Kind::Stall});
        const QString failure = failureOf(ApiService::postApi(bo->url(QStringLiteral("/test/echo")), Json::object()));
        QCOMPARE(failure, QStringLiteral("Exception: Receive TimeOut"));
    }

    void droppedConnectionAndMalformedBody()
    {
        // The transport resends once on a closed connection, so every attempt is dropped.
        bo->backOffice().failNext(QStringLiteral("POST"), QStringLiteral("/test/echo"), {BackOffice::Fault::Kind::Drop}, 5);
        QVERIFY(!failureOf(ApiService::postApi(bo->url(QStringLiteral("/test/echo")), Json::object())).isEmpty());

        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/test/echo"), {BackOffice::Fault::Kind::Malformed, 200});
        const ApiReply r = await(ApiService::getApi(bo->url(QStringLiteral("/test/echo"))));
        QCOMPARE(r.status, 200);
        QVERIFY(!r.bodyIsJson);
        QVERIFY(r.body.is_null());
    }
};

QTEST_MAIN(TestApiService)
#include "tst_api_service.moc"
