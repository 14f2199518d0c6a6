#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "core/cubit/home/invoice/printers/utils/services/esc_pos_generator.h"
#include "core/cubit/home/invoice/printers/utils/services/png_raster.h"
#include "core/helpers/invoice/receipt_section_text.h"
#include "html_snapshot/html_snapshot.h"
#include "test_support.h"

namespace {

QString page(const QString &body) { return QStringLiteral("<!DOCTYPE html><html><head><style>body{margin:0;width:576px}</style></head><body>") + body + QStringLiteral("</body></html>"); }

QImage render(HtmlSnapshot &snapshot, const QString &html)
{
    return QImage::fromData(await(snapshot.contentToImage(html), 60000), "PNG");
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

    // Nothing of any browser stays behind.
    void cleanupTestCase() { QCOMPARE(profiles(), QStringList()); }

    // The picture is the page body's own rectangle from the top-left corner.
    void bodyRectangleAndWarmBrowser()
    {
        HtmlSnapshot snapshot;
        const QImage image = render(snapshot, page(QStringLiteral("<div style=\"height:900px;background:black\"></div>")));
        QCOMPARE(image.size(), QSize(576, 900));
        QCOMPARE(qGray(image.pixel(300, 450)), 0);
        // The receipt pages render too, and the browser stays warm between pages.
        ReceiptSectionText receipt;
        receipt.addText(QStringLiteral("Printer Connected!"));
        receipt.addLeftRightText(QStringLiteral("١٢٫٥٠ SAR"), QStringLiteral("اجمالي المبيعات"));
        const QByteArray png = await(snapshot.contentToImage(receipt.content()), 60000);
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
        const QImage image = render(snapshot, page(QStringLiteral("<div id=d style=\"height:100px\"></div>"
                                                                  "<script>document.getElementById('d').style.height='2000px';"
                                                                  "fetch('%1fetch');</script><img src=\"%1img.png\">"
                                                                  "<link rel=stylesheet href=\"%1s.css\">")
                                                       .arg(url)));
        QTest::qWait(300); // anything the page tried would have arrived by now
        QVERIFY2(image.height() < 200, qPrintable(QString::number(image.height())));
        QCOMPARE(connections, 0);
    }

    // A browser that dies is started again for the next page; a missing or
    // non-executable browser fails with a message, at once. No profile
    // folder outlives its browser, however it ended.
    void restartsAndFailures()
    {
        HtmlSnapshot snapshot;
        QVERIFY(!render(snapshot, page(QStringLiteral("a"))).isNull());
        QCOMPARE(profiles().size(), 1);
        const qint64 pid = snapshot.browserPid();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL); // its helper processes live on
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
