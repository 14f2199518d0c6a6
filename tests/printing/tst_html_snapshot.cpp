#include <QDir>
#include <QDirIterator>
#include <QUrl>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <ctime>
#include <utime.h>

#include "printing/esc_pos_generator.h"
#include "printing/png_raster.h"
#include "core/helpers/invoice/receipt_section_text.h"
#include "html_snapshot/html_snapshot.h"
#include "test_support.h"

namespace {

QString page(const QString &body) { return QStringLiteral("<!DOCTYPE html><html><head><style>body{margin:0;width:576px}</style></head><body>") + body + QStringLiteral("</body></html>"); }

// Generous: a loaded machine starts the browser slowly.
constexpr int kStartMs = 90000;
constexpr int kPageMs = 60000;

QImage render(HtmlSnapshot &snapshot, const QString &html)
{
    return QImage::fromData(await(snapshot.contentToImage(html), kStartMs + kPageMs), "PNG");
}

// The processes of a process group (the browser leads its own).
QList<int> groupMembers(qint64 group)
{
    QList<int> pids;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const int pid = name.toInt(&numeric);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!numeric || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group)
            pids << pid;
    }
    return pids;
}

// The TCP ports (IPv4 and IPv6) on which any of these processes listens.
QStringList listeningPorts(const QList<int> &pids)
{
    QSet<QString> sockets;
    for (int pid : pids) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
            if (target.contains(QLatin1String("socket:[")))
                sockets << target.section(QLatin1Char('['), 1).chopped(1);
        }
    }
    QStringList ports;
    for (const QString &table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // header
        while (!file.atEnd()) {
            const QStringList f = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            if (f.size() > 9 && f.at(3) == QLatin1String("0A") && sockets.contains(f.at(9)))
                ports << f.at(1);
        }
    }
    return ports;
}

} // namespace

// Runs Debian's chromium headless; the tests need no network.
class TestHtmlSnapshot : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

    // The browser profiles of this run: the temporary folder is the run's own.
    QStringList profiles() const
    {
        return QDir(tmp.path()).entryList({QStringLiteral("zorvi-browser-*")}, QDir::Dirs | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    }

    // Nothing of any browser stays behind: no profile, and nothing of the
    // browser's own in the temporary folder (it left a folder there at
    // every start).
    void cleanupTestCase()
    {
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A program killed while its browser ran leaves the browser's folder
    // (its profile, megabytes, and the lock no process holds any more); the
    // next start removes it, and one an older version left (no lock, old),
    // but never the folder of a browser that runs nor one just being made.
    void leftFoldersGoAtTheNextStart()
    {
        HtmlSnapshot running;
        running.setTimeouts(kStartMs, kPageMs);
        QVERIFY(!render(running, page(QStringLiteral("a"))).isNull());
        const QStringList live = profiles();
        QCOMPARE(live.size(), 1);
        QVERIFY(QFileInfo::exists(tmp.filePath(live[0] + QStringLiteral("/owner.lock"))));

        const auto leave = [this](const QString &name, bool withLock, int ageSeconds) {
            QDir(tmp.path()).mkpath(name + QStringLiteral("/Default/Cache"));
            QFile cache(tmp.filePath(name + QStringLiteral("/Default/Cache/data_1")));
            QVERIFY(cache.open(QIODevice::WriteOnly));
            cache.write(QByteArray(64 * 1024, 'x'));
            cache.close();
            if (withLock) {
                QFile lock(tmp.filePath(name + QStringLiteral("/owner.lock")));
                QVERIFY(lock.open(QIODevice::WriteOnly));
            }
            const time_t made = time(nullptr) - ageSeconds;
            const struct utimbuf times{made, made};
            QCOMPARE(::utime(QFile::encodeName(tmp.filePath(name)).constData(), &times), 0);
        };
        leave(QStringLiteral("zorvi-browser-killed"), true, 0);
        leave(QStringLiteral("zorvi-browser-oldver"), false, 3600);
        leave(QStringLiteral("zorvi-browser-making"), false, 0);

        QCOMPARE(HtmlSnapshot::removeLeftovers(), 2);
        QStringList expected = live;
        expected << QStringLiteral("zorvi-browser-making");
        expected.sort();
        QStringList now = profiles();
        now.sort();
        QCOMPARE(now, expected);
        QVERIFY(!render(running, page(QStringLiteral("b"))).isNull());
        QCOMPARE(running.starts(), 1);
        running.shutdown();
        QVERIFY(QDir(tmp.filePath(QStringLiteral("zorvi-browser-making"))).removeRecursively());
        QCOMPARE(profiles(), QStringList());
    }

    // The picture is the page body's own rectangle from the top-left corner.
    // The browser was warmed first, as the home screen does: started in the
    // background, it draws a page of its own and is then idle.
    void bodyRectangleAndWarmBrowser()
    {
        HtmlSnapshot snapshot;
        snapshot.setTimeouts(kStartMs, kPageMs);
        snapshot.warmUp();
        QTRY_VERIFY_WITH_TIMEOUT(snapshot.isIdle(), kStartMs + kPageMs);
        const QImage image = render(snapshot, page(QStringLiteral("<div style=\"height:900px;background:black\"></div>")));
        QCOMPARE(image.size(), QSize(576, 900));
        QCOMPARE(qGray(image.pixel(300, 450)), 0);
        // The receipt pages render too, and the browser stays warm between pages.
        ReceiptSectionText receipt;
        receipt.addText(QStringLiteral("Printer Connected!"));
        receipt.addLeftRightText(QStringLiteral("١٢٫٥٠ SAR"), QStringLiteral("اجمالي المبيعات"));
        const QByteArray png = await(snapshot.contentToImage(receipt.content()), kStartMs + kPageMs);
        const QImage second = QImage::fromData(png, "PNG");
        QCOMPARE(second.width(), 576);
        QVERIFY(second.height() > 40);
        QCOMPARE(snapshot.starts(), 1);
        // The capture is of a kind read straight into raster rows.
        const std::optional<QByteArray> rows = PngRaster::rows(png);
        QVERIFY(rows);
        QCOMPARE(rows->toHex(), EscPosGenerator::rasterRows(second).toHex());
    }

    // A page can neither run a script nor reach the network.
    void noScriptsNoNetwork()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&listener, &QTcpServer::newConnection, this, [&] {
            ++connections;
            delete listener.nextPendingConnection();
        });
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(listener.serverPort());
        HtmlSnapshot snapshot;
        snapshot.setTimeouts(kStartMs, kPageMs);
        const QImage image = render(snapshot, page(QStringLiteral("<div id=d style=\"height:100px\"></div>"
                                                                  "<script>document.getElementById('d').style.height='2000px';"
                                                                  "fetch('%1fetch');</script><img src=\"%1img.png\">"
                                                                  "<link rel=stylesheet href=\"%1s.css\">")
                                                       .arg(url)));
        QTest::qWait(300); // anything the page tried would have arrived by now
        QVERIFY2(image.height() < 200, qPrintable(QString::number(image.height())));
        QCOMPARE(connections, 0);
    }

    // The browser is driven over a pipe: no process of it listens on any
    // port, so no other program or local account can reach it.
    void noPortAnotherClientCouldReach()
    {
        HtmlSnapshot snapshot;
        snapshot.setTimeouts(kStartMs, kPageMs);
        QVERIFY(!render(snapshot, page(QStringLiteral("a"))).isNull());
        const QList<int> browser = groupMembers(snapshot.browserPid());
        QVERIFY(browser.size() > 1); // the browser and its helpers
        QCOMPARE(listeningPorts(browser), QStringList());
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("DevToolsActivePort")}, QDir::Files), QStringList());
        QDirIterator files(tmp.path(), {QStringLiteral("DevToolsActivePort")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
        // The page after it still renders on the same browser.
        QVERIFY(!render(snapshot, page(QStringLiteral("b"))).isNull());
        QCOMPARE(snapshot.starts(), 1);
    }

    // Only the page written is captured: a page that refreshes to another
    // file fails with a message, and the next page renders as usual.
    void pageThatLeavesIsNotCaptured()
    {
        QTemporaryDir dir;
        QFile secret(dir.filePath(QStringLiteral("secret.html")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("<html><body style=\"margin:0;height:3000px;background:black\">private</body></html>");
        secret.close();
        const QString leaving = page(QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=%1\">receipt")
                                         .arg(QUrl::fromLocalFile(secret.fileName()).toString()));
        HtmlSnapshot snapshot;
        snapshot.setTimeouts(kStartMs, kPageMs);
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                const QImage image = render(snapshot, leaving);
                QFAIL(qPrintable(QStringLiteral("a page that left was captured (%1 x %2)").arg(image.width()).arg(image.height())));
            } catch (const HtmlSnapshotError &e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("Error: the page tried to open another page, so it was not captured"));
            }
        }
        const QImage next = render(snapshot, page(QStringLiteral("<div style=\"height:150px\"></div>")));
        QCOMPARE(next.size(), QSize(576, 150));
        QCOMPARE(qGray(next.pixel(10, 10)), 255);
    }

    // A browser that dies is started again for the next page; a missing or
    // non-executable browser fails with a message, at once. No profile
    // folder outlives its browser, however it ended.
    void restartsAndFailures()
    {
        HtmlSnapshot snapshot;
        snapshot.setTimeouts(kStartMs, kPageMs);
        QVERIFY(!render(snapshot, page(QStringLiteral("a"))).isNull());
        QCOMPARE(profiles().size(), 1);
        const qint64 pid = snapshot.browserPid();
        QVERIFY(pid > 0);
        QVERIFY(killChild(pid)); // its helper processes live on
        QVERIFY(QTest::qWaitFor([&] { return !snapshot.isRunning(); }, 10000));
        QCOMPARE(profiles(), QStringList());
        QVERIFY(!render(snapshot, page(QStringLiteral("b"))).isNull());
        QCOMPARE(snapshot.starts(), 2);
        snapshot.shutdown();
        QCOMPARE(profiles(), QStringList());

        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("chromium")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("#!/bin/sh\n");
        plain.close();
        for (const QString &path : {QStringLiteral("/nonexistent/chromium"), plain.fileName(), dir.path()}) {
            HtmlSnapshot missing;
            missing.setBrowserPath(path);
            try {
                await(missing.contentToImage(page(QStringLiteral("x"))), 5000);
                QFAIL("rendering without a browser succeeded");
            } catch (const HtmlSnapshotError &e) {
                QVERIFY2(QString::fromUtf8(e.what()).startsWith(QLatin1String("Error: the browser")), e.what());
            }
            QCOMPARE(missing.starts(), 0);
        }
    }
};

QTEST_MAIN(TestHtmlSnapshot)
#include "tst_html_snapshot.moc"
