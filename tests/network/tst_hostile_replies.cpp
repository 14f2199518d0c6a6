#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <set>
#include <malloc.h>
#include <rapidcheck.h>
#include <thread>
#include <unistd.h>
#include "core/utils/bounded_picture.h"
#include "core/model/json_number.h"
#include "core/model/safe_json.h"
#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "base/app_settings.h"
#include "core/utils/version_check.h"
#include "test_support.h"
#include "ui_watch.h"
#include "ui/widgets/network_image_cache.h"

using Fault = BackOffice::Fault;

namespace {

const char *const kChildArg = "--version-check-then-close";

// JSON text of up to `depth` levels: every kind of value, texts with
// escapes and Arabic letters, keys that repeat, spaces between tokens.
rc::Gen<std::string> jsonText(int depth)
{
    const auto spaced = [](rc::Gen<std::string> gen) {
        return rc::gen::map(rc::gen::pair(gen, rc::gen::elementOf(std::vector<std::string>{"", " ", "\n\t "})),
                            [](const std::pair<std::string, std::string> &p) { return p.second + p.first + p.second; });
    };
    const auto text = rc::gen::map(
        rc::gen::container<std::vector<std::string>>(
            rc::gen::elementOf(std::vector<std::string>{"a", "Z", "0", " ", "\\\"", "\\\\", "\\n", "\\u00e9", "\\ud83d\\ude00", "منتج", "/"})),
        [](const std::vector<std::string> &parts) {
            std::string out = "\"";
            for (const std::string &part : parts)
                out += part;
            return out + "\"";
        });
    const auto scalar = rc::gen::oneOf(
        rc::gen::elementOf(std::vector<std::string>{"null", "true", "false", "0", "-0", "1e400", "18446744073709551615", "-9223372036854775808", "12.50"}),
        rc::gen::map(rc::gen::arbitrary<qint64>(), [](qint64 n) { return std::to_string(n); }),
        rc::gen::map(rc::gen::arbitrary<quint64>(), [](quint64 n) { return std::to_string(n); }),
        rc::gen::map(rc::gen::arbitrary<int>(), [](int n) { return std::to_string(n / 7.0); }),
        text);
    if (depth == 0)
        return spaced(scalar);
    const auto inner = jsonText(depth - 1);
    const auto joined = [](const std::vector<std::string> &items, const char *open, const char *close) {
        std::string out = open;
        for (size_t i = 0; i < items.size(); ++i)
            out += (i ? "," : "") + items[i];
        return out + close;
    };
    const auto member = rc::gen::map(
        rc::gen::pair(rc::gen::elementOf(std::vector<std::string>{"\"id\"", "\"ar_name\"", "\"\"", "\"a\"", "\"\\u0061\""}), inner),
        [](const std::pair<std::string, std::string> &m) { return m.first + ":" + m.second; });
    return spaced(rc::gen::oneOf(
        scalar,
        rc::gen::map(rc::gen::resize(4, rc::gen::container<std::vector<std::string>>(inner)),
                     [joined](const std::vector<std::string> &items) { return joined(items, "[", "]"); }),
        rc::gen::map(rc::gen::resize(5, rc::gen::container<std::vector<std::string>>(member)),
                     [joined](const std::vector<std::string> &items) { return joined(items, "{", "}"); })));
}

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
    Session session;
    startRestClient(session);
    QWidget window;
    window.show();
    VersionCheck::checkVersion(session.api(), &window, true);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&window] { window.close(); });
    return app.exec();
}

QByteArray pngOf(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

} // namespace

// Replies from outside that are too deep or too big, and a call still open
// when the program ends.
class TestHostileReplies : public QObject
{
    Q_OBJECT
    std::unique_ptr<BackOfficeFixture> bo;
    Session session; // whose client the calls go through

private Q_SLOTS:
    void init()
    {
        bo = std::make_unique<BackOfficeFixture>();
        startRestClient(session);
        NetworkImageCache::instance().setTrust(session.api().trust());
    }
    void cleanup()
    {
        bo.reset();
        qunsetenv("ZORVI_MAX_REPLY_BYTES");
        qunsetenv("ZORVI_MAX_PICTURE_BYTES");
        qunsetenv("ZORVI_REPLY_TIMEOUT_MS");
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

    // Replies are read to the very value the library's own parser gives
    // (numbers of each kind, members in order), but for a repeated key,
    // whose first value stays (the library keeps the last); text cut
    // anywhere is refused by both.
    void readsWhatTheLibraryReads()
    {
        if (qEnvironmentVariableIsEmpty("RC_PARAMS"))
            qputenv("RC_PARAMS", "max_success=300");
        const bool held = rc::check("a text reads as the library reads it", [] {
            const std::string text = *jsonText(4);
            const Json ours = SafeJson::parse(text);
            // The library told to drop a member whose key its object already had.
            std::vector<std::set<std::string>> keysAt;
            const auto firstWins = [&keysAt](int depth, Json::parse_event_t event, Json &parsed) {
                if (event == Json::parse_event_t::object_start) {
                    keysAt.resize(size_t(depth) + 2);
                    keysAt[size_t(depth) + 1].clear();
                } else if (event == Json::parse_event_t::key) {
                    return keysAt[size_t(depth)].insert(parsed.get<std::string>()).second;
                }
                return true;
            };
            const Json theirs = Json::parse(text, firstWins, false);
            RC_ASSERT(ours.is_discarded() == theirs.is_discarded());
            if (!ours.is_discarded())
                RC_ASSERT(ours.dump() == theirs.dump());
            const size_t cut = *rc::gen::inRange<size_t>(0, text.size() + 1);
            const std::string part = text.substr(0, cut);
            RC_ASSERT(SafeJson::parse(part).is_discarded() == Json::parse(part, nullptr, false).is_discarded());
        });
        QVERIFY(held);
    }

    // An object of more members than any record has is refused as soon as
    // the one past the bound is read (building an object of 200,000 members
    // kept a worker busy for minutes, its cost growing with their square),
    // with a clear message; the next reply is read as usual.
    void objectsOfTooManyMembersAreRefused()
    {
        const auto membersText = [](size_t n) {
            std::string text = "{";
            for (size_t i = 0; i < n; ++i)
                text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
            return text + "}";
        };
        SafeJson::Refusal why = SafeJson::Refusal::None;
        QCOMPARE(SafeJson::parse(membersText(SafeJson::maxKeys), &why).size(), SafeJson::maxKeys);
        QCOMPARE(why, SafeJson::Refusal::None);
        // Repeats count as members read: they cannot slip an object past the bound.
        QVERIFY(SafeJson::parse("[" + membersText(SafeJson::maxKeys + 1) + "]").is_discarded());
        std::string repeated = "{";
        for (size_t i = 0; i <= SafeJson::maxKeys; ++i)
            repeated += (i ? ",\"k\":" : "\"k\":") + std::to_string(i);
        repeated += "}";
        const std::string text200k = membersText(200000);
        for (const std::string &text : {repeated, text200k}) {
            const Json value = SafeJson::parse(text.data(), text.data() + text.size(), &why);
            QVERIFY(value.is_discarded());
            QCOMPARE(why, SafeJson::Refusal::TooManyKeys);
        }
        SafeJson::parse(std::string("{\"a\":"), &why);
        QCOMPARE(why, SafeJson::Refusal::NotJson);

        // The 2 MB reply of 200,000 members, through the client: refused, and
        // the window's thread kept answering meanwhile (judged by its own CPU
        // between two ticks: a busy machine stretches the clock, not the work).
        const QByteArray body = QByteArray::fromStdString("{\"version\":\"1.0.0\",\"link\":" + text200k + "}");
        QVERIFY(body.size() > 2 * 1000 * 1000);
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(body));
        UiWatch watch;
        const auto call = session.api().get(ApiPaths::version());
        QTRY_VERIFY_WITH_TIMEOUT(!bo->backOffice().requestsTo(QStringLiteral("/app/version")).isEmpty(), 30000);
        watch.restart();
        QCOMPARE(failureOf(call), QStringLiteral("The reply is not readable: an object in it has more than 10000 members."));
        qInfo() << "latest tick" << watch.latestTickMs() << "ms, CPU" << watch.latestTickCpuMs() << "ms";
        QVERIFY2(watch.latestTickCpuMs() < 1000, qPrintable(QString::number(watch.latestTickCpuMs())));
        QCOMPARE(await(session.api().get(ApiPaths::version())).status, 200);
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
        QVERIFY(failureOf(session.api().get(ApiPaths::version())).contains(QStringLiteral("nested deeper than 64")));
        // The client goes on: the next reply is read.
        QCOMPARE(await(session.api().get(ApiPaths::version())).status, 200);
    }

    void sixtyFourLevelsAreRead()
    {
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(nestedArrays(64)));
        const ApiReply reply = await(session.api().get(ApiPaths::version()));
        QVERIFY(reply.bodyIsJson);
        QCOMPARE(JsonRead::textForm(reply.body).size(), 128);
    }

    // An escaped quote inside a text neither ends the text nor hides what
    // follows it: 101 levels after one are refused, and a name holding a
    // quote and brackets, 62 levels down, is read.
    void escapedQuotesKeepTheDepthCount()
    {
        const QByteArray hidden = "{\"name\":\"a\\\"\",\"link\":" + nestedArrays(101) + "}";
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(hidden));
        QVERIFY(failureOf(session.api().get(ApiPaths::version())).contains(QStringLiteral("nested deeper than 64")));

        const QByteArray name = QByteArray(62, '[') + "\"a\\\"[[[\"" + QByteArray(62, ']');
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(name));
        const ApiReply reply = await(session.api().get(ApiPaths::version()));
        QVERIFY(reply.bodyIsJson);
        const Json *inner = &reply.body.get();
        for (int level = 0; level < 62; ++level)
            inner = &inner->at(0);
        QCOMPARE(QString::fromStdString(inner->get<std::string>()), QStringLiteral("a\"[[["));
    }

    // The version check reads the reply at every start: a deep one is only a failed check.
    void versionCheckSurvivesADeepReply()
    {
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(deepVersion(100000)));
        QCOMPARE(await(VersionCheck::checkVersion(session.api(), nullptr, false)), false);
    }

    // Over the cap: refused with a clear message, whether the length was
    // announced or not; nothing of it reaches the caller.
    void oversizedReplyIsRefused()
    {
        qputenv("ZORVI_MAX_REPLY_BYTES", QByteArray::number(256 * 1024));
        AppSettings::reload();
        const QByteArray big = "[\"" + QByteArray(1024 * 1024, 'x') + "\"]";
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(big));
        QCOMPARE(failureOf(session.api().get(ApiPaths::version())),
                 QStringLiteral("The reply is larger than the limit of 0.25 MB."));
        bo->backOffice().failNext(QStringLiteral("POST"), QStringLiteral("/app/version"), rawReply(big, 422));
        QVERIFY(failureOf(session.api().post(ApiPaths::version(), Json::object())).contains(QStringLiteral("larger")));
        QCOMPARE(await(session.api().get(ApiPaths::version())).status, 200);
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
        const ApiReply reply = await(session.api().get(ApiPaths::version()).then(QtFuture::Launch::Sync, [&](ApiReply r) {
            thread = QThread::currentThread();
            return r;
        }));
        QCOMPARE(thread, QThread::currentThread());
        QCOMPARE(reply.body->size(), size_t(20000));
        QCOMPARE(reply.body[19999]["id"].get<int>(), 19999);
        QCOMPARE(reply.bytes, body.size());
        QVERIFY(reply.raw.isEmpty()); // held once, as its value
    }

    // A reply just under the 64 MB cap, of hundreds of thousands of small
    // values (a catalogue page): parsed on a worker and handed from
    // continuation to continuation without a copy, so the window keeps
    // answering and memory stays bounded.
    void replyJustUnderTheCapKeepsTheWindowAnswering()
    {
        std::string text = "{\"data\":[";
        text.reserve(61 * 1024 * 1024);
        for (int i = 0; text.size() < 60u * 1024 * 1024; ++i) {
            if (i > 0)
                text += ',';
            text += "{\"id\":" + std::to_string(i) + ",\"en_name\":\"a product of the store number "
                + std::to_string(i) + "\",\"price\":12.5,\"barcode\":\"" + std::to_string(6280000000000LL + i) + "\"}";
        }
        text += "]}";
        const QByteArray body = QByteArray::fromStdString(text);
        std::string().swap(text);
        QVERIFY(body.size() < AppSettings::current().maxReplyBytes);
        // 60 MB through TLS on a loaded machine may take longer than the usual
        // wait: the client and the test wait as long for it.
        constexpr int patienceMs = 300000;
        qputenv("ZORVI_REPLY_TIMEOUT_MS", QByteArray::number(patienceMs));
        AppSettings::reload();
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), rawReply(body));

        qint64 products = 0;
        const qint64 before = liveHeapBytes();
        std::optional<ApiReply> kept;
        {
            // The back office of the tests sends from this very thread (60 MB
            // through TLS): the watch starts when the reply is handed over,
            // from where on only the program's own work is on the thread.
            UiWatch watch;
            qint64 heldAtArrival = 0;
            const auto call = session.api().get(ApiPaths::version())
                                  .then(qApp,
                                        [&](ApiReply r) {
                                            heldAtArrival = liveHeapBytes() / (1024 * 1024);
                                            watch.restart();
                                            return r;
                                        })
                                  .then(qApp, [](const ApiReply &r) { return r; })
                                  .then(qApp, [](ApiReply r) { return r; })
                                  .then(qApp, [&products, &kept](const ApiReply &r) {
                                      products = qint64(r.body["data"].size());
                                      kept = r; // shares the value
                                      return r.status;
                                  });
            QCOMPARE(await(call, patienceMs), 200);
            qInfo() << "held at arrival" << heldAtArrival << "MB; afterwards latest tick" << watch.latestTickMs()
                    << "ms, CPU" << watch.latestTickCpuMs() << "ms, peak heap" << watch.peakMegabytes() << "MB";
            QVERIFY2(watch.latestTickCpuMs() < 1000, qPrintable(QString::number(watch.latestTickCpuMs())));
            // A copy of the parsed value would add well over 100 MB.
            QVERIFY2(watch.peakMegabytes() - heldAtArrival < 100, qPrintable(QString::number(watch.peakMegabytes())));
        }
        QVERIFY(products > 300000);
        // What the program holds of the reply, once the back office's side of
        // the connection (its TLS buffer grew to the reply's size) is gone:
        // the parsed value alone, not its text beside it.
        startRestClient(session);
        qint64 held = 0;
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(100);
            held = (liveHeapBytes() - before) / (1024 * 1024);
        }
        qInfo() << "held with the reply kept" << held << "MB";
        QVERIFY2(held < 300, qPrintable(QString::number(held)));
        QVERIFY(kept && kept->raw.isEmpty() && kept->bytes == body.size());
    }

    // Product pictures are judged from their header before decoding: a small
    // file claiming 5600 × 5600 pixels, or one far longer than wide, is left
    // out without being decoded; a big picture within bounds is decoded off
    // the window's thread. The window keeps answering throughout.
    void hostilePicturesAreBoundedBeforeDecoding()
    {
        QImage huge(5600, 5600, QImage::Format_Grayscale8);
        huge.fill(200);
        QImage tall(10, 400, QImage::Format_RGB32);
        tall.fill(Qt::red);
        QImage big(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < big.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(big.scanLine(y));
            for (int x = 0; x < big.width(); ++x)
                row[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255);
        }
        const QList<std::pair<QString, QByteArray>> pictures = {
            {QStringLiteral("/pictures/huge.png"), pngOf(huge)},
            {QStringLiteral("/pictures/tall.png"), pngOf(tall)},
            {QStringLiteral("/pictures/big.png"), pngOf(big)},
        };
        huge = tall = big = QImage();
        QVERIFY(pictures[0].second.size() < 1024 * 1024); // passes the bytes cap
        for (const auto &picture : pictures)
            bo->backOffice().route(QStringLiteral("GET"), picture.first, [bytes = picture.second](BackOffice &, const BackOffice::Request &) {
                return BackOffice::Response{200, {}, bytes};
            }, false);
        UiWatch watch;
        const auto fetch = [&](const QString &path) {
            QObject receiver;
            std::optional<QImage> got;
            NetworkImageCache::instance().fetch(QUrl(bo->url(path)), &receiver, [&](const QImage &image) { got = image; });
            if (!QTest::qWaitFor([&] { return got.has_value(); }, 60000))
                return QImage(1, 1, QImage::Format_Mono); // marks a fetch that never ended
            return *got;
        };
        QVERIFY(fetch(QStringLiteral("/pictures/huge.png")).isNull());
        QVERIFY(fetch(QStringLiteral("/pictures/tall.png")).isNull());
        QCOMPARE(fetch(QStringLiteral("/pictures/big.png")).size(), QSize(4000, 3000));
        qInfo() << "latest tick" << watch.latestTickMs() << "ms, CPU" << watch.latestTickCpuMs() << "ms, peak heap"
                << watch.peakMegabytes() << "MB";
        QVERIFY2(watch.latestTickCpuMs() < 1000, qPrintable(QString::number(watch.latestTickCpuMs())));
        QVERIFY2(watch.peakMegabytes() < 300, qPrintable(QString::number(watch.peakMegabytes())));
        // The bounds themselves, read from the header alone.
        const PictureBounds bounds;
        QString why;
        QVERIFY(!BoundedPicture::check(pictures[0].second, bounds, &why));
        QVERIFY2(why.contains(QStringLiteral("5600")), qPrintable(why));
        QVERIFY(!BoundedPicture::check(pictures[1].second, bounds, &why));
        QVERIFY2(why.contains(QStringLiteral("narrow")), qPrintable(why));
        QCOMPARE(BoundedPicture::check(pictures[2].second, bounds), QSize(4000, 3000));
        QVERIFY(!BoundedPicture::check("not a picture", bounds));
    }

    // Closing the window while the start-up version check is unanswered ends
    // the program cleanly (it crashed in the REST client's teardown).
    void closingWhileTheVersionCheckWaitsExitsCleanly()
    {
        bo->backOffice().failNext(QStringLiteral("GET"), QStringLiteral("/app/version"), Fault{.kind = Fault::Kind::Stall});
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
