#include <QApplication>
#include <QBuffer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <unistd.h>

#include "core/model/json_number.h"
#include "core/model/safe_json.h"
#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/utils/app_settings.h"
#include "core/utils/version_check.h"
#include "test_support.h"
#include "ui/widgets/network_image_cache.h"

using Json = nlohmann::ordered_json;
using Fault = BackOffice::Fault;

namespace {

const char *const kChildArg = "--version-check-then-close";

QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray nestedObjects(int depth)
{
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += "{\"a\":";
    out += "1";
    out += QByteArray(depth, '}');
    return out;
}

// A version reply whose "version" is fine and whose "link" is nested `depth` deep.
QByteArray deepVersion(int depth)
{
    return "{\"version\":\"99.0.0\",\"link\":" + nestedArrays(depth) + "}";
}

Fault rawReply(const QByteArray &body, int status = 200)
{
    Fault f;
    f.kind = Fault::Kind::Status;
    f.status = status;
    f.raw = body;
    return f;
}

QString failureOf(QFuture<ApiReply> call)
{
    try {
        await(call);
        return QStringLiteral("no failure");
    } catch (const ApiException &e) {
        return e.message();
    }
}

// The child process: a window, the start-up version check held open by the
// back office, and the window closed (a line on stdin) while it waits.
int runVersionCheckThenClose(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApiService::init();
    QWidget window;
    window.show();
    VersionCheck::checkVersion(&window, true);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&window] { window.close(); });
    return app.exec();
}

} // namespace

// Replies from outside that are too deep or too big, and a call still open
// when the program ends.
class TestHostileReplies : public QObject
{
    Q_OBJECT
    std::unique_ptr<BackOfficeFixture> bo;

private Q_SLOTS:
    void init() { bo = std::make_unique<BackOfficeFixture>(); }
    void cleanup()
    {
        bo.reset();
        qunsetenv("ZORVI_MAX_REPLY_BYTES");
        qunsetenv("ZORVI_MAX_PICTURE_BYTES");
        AppSettings::reload();
    }

    void depthIsCountedOutsideTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("bare value") << QByteArray("12") << 0;
        QTest::newRow("brackets in a text") << QByteArray("[\"[[[{{{\"]") << 1;
        QTest::newRow("escaped quote") << QByteArray("[\"\\\"[[\", {\"a\": []}]") << 3;
        QTest::newRow("64") << nestedArrays(64) << 64;
        QTest::newRow("objects") << nestedObjects(10) << 10;
    }
    void depthIsCountedOutsideTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        QCOMPARE(SafeJson::depthOf(text.constBegin(), text.constEnd()), depth);
        QCOMPARE(SafeJson::parse(text).is_discarded(), false);
        QCOMPARE(SafeJson::parse(text + "]").is_discarded(), true); // not JSON at all
    }

    void deepRepliesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("65 levels") << nestedArrays(65);
        QTest::newRow("100,000 arrays") << nestedArrays(100000);
        QTest::newRow("100,000 objects") << nestedObjects(100000);
        QTest::newRow("deep field of a record") << deepVersion(100000);
    }
    void deepRepliesAreRefused()
    {
        QFETCH(QByteArray, body);
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(body));
        QVERIFY(failureOf(ApiService::getApi(ApiPaths::version())).contains(QStringLiteral("nested deeper than 64")));
        // The client goes on: the next reply is read.
        QCOMPARE(await(ApiService::getApi(ApiPaths::version())).status, 200);
    }

    void sixtyFourLevelsAreRead()
    {
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(nestedArrays(64)));
        const ApiReply reply = await(ApiService::getApi(ApiPaths::version()));
        QVERIFY(reply.bodyIsJson);
        QCOMPARE(JsonRead::textForm(reply.body).size(), 128);
    }

    // The version check reads the reply at every start: a deep one is only a failed check.
    void versionCheckSurvivesADeepReply()
    {
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(deepVersion(100000)));
        QCOMPARE(await(VersionCheck::checkVersion(nullptr, false)), false);
    }

    // Over the cap: refused with a clear message, whether the length was
    // announced or not; nothing of it reaches the caller.
    void oversizedReplyIsRefused()
    {
        qputenv("ZORVI_MAX_REPLY_BYTES", QByteArray::number(256 * 1024));
        AppSettings::reload();
        const QByteArray big = "[\"" + QByteArray(1024 * 1024, 'x') + "\"]";
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(big));
        QCOMPARE(failureOf(ApiService::getApi(ApiPaths::version())),
                 QStringLiteral("The reply is larger than the limit of 0.25 MB."));
        bo->backOffice().failNext(QStringLiteral("POST"), QStringLiteral("/app/version"), rawReply(big, 422));
        QVERIFY(failureOf(ApiService::postApi(ApiPaths::version(), Json::object())).contains(QStringLiteral("larger")));
        QCOMPARE(await(ApiService::getApi(ApiPaths::version())).status, 200);
    }

    // A picture over its cap is dropped as it arrives; one under it is shown.
    void oversizedPictureIsRefused()
    {
        qputenv("ZORVI_MAX_PICTURE_BYTES", QByteArray::number(64 * 1024));
        AppSettings::reload();
        auto pngOf = [](int side) {
            QImage image(side, side, QImage::Format_RGB32);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    image.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x + y * 31) % 256));
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return out;
        };
        const QByteArray big = pngOf(400);
        QVERIFY(big.size() > 64 * 1024);
        const QByteArray small = pngOf(20);
        auto serve = [&](const QString &path, const QByteArray &bytes) {
            bo->backOffice().route(QStringLiteral("GET"), path, [bytes](BackOffice &, const BackOffice::Request &) {
                return BackOffice::Response{200, {}, bytes};
            }, false);
        };
        serve(QStringLiteral("/pictures/big.png"), big);
        serve(QStringLiteral("/pictures/small.png"), small);
        auto fetch = [&](const QString &path) {
            QObject receiver;
            std::optional<QImage> got;
            NetworkImageCache::instance().fetch(QUrl(bo->url(path)), &receiver, [&](const QImage &image) { got = image; });
            if (!QTest::qWaitFor([&] { return got.has_value(); }, 20000))
                return QImage(1, 1, QImage::Format_Mono); // marks a fetch that never ended
            return *got;
        };
        QVERIFY(fetch(QStringLiteral("/pictures/big.png")).isNull());
        QCOMPARE(fetch(QStringLiteral("/pictures/small.png")).size(), QSize(20, 20));
    }

    // A big body is parsed away from the UI thread, and the caller still
    // gets it on the UI thread.
    void bigReplyArrivesWholeOnTheUiThread()
    {
        Json list = Json::array();
        for (int i = 0; i < 20000; ++i)
            list.push_back(Json{{"id", i}, {"name", "product " + std::to_string(i)}});
        const QByteArray body = QByteArray::fromStdString(list.dump());
        QVERIFY(body.size() > 512 * 1024);
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(body));
        QThread *thread = nullptr;
        const ApiReply reply = await(ApiService::getApi(ApiPaths::version()).then(QtFuture::Launch::Sync, [&](ApiReply r) {
            thread = QThread::currentThread();
            return r;
        }));
        QCOMPARE(thread, QThread::currentThread());
        QCOMPARE(reply.body.size(), size_t(20000));
        QCOMPARE(reply.body[19999]["id"].get<int>(), 19999);
        QCOMPARE(reply.raw, body);
    }

    // Closing the window while the start-up version check is unanswered ends
    // the program cleanly (it crashed in the REST client's teardown).
    void closingWhileTheVersionCheckWaitsExitsCleanly()
    {
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), Fault{Fault::Kind::Stall});
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArg)});
        QVERIFY(child.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!bo->backOffice().requestsTo(QStringLiteral("/app/version")).isEmpty(), 30000);
        child.write("close\n");
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30000);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildArg) == 0)
        return runVersionCheckThenClose(argc, argv);
    QApplication app(argc, argv);
    TestHostileReplies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostile_replies.moc"
