// The private folders of our PDFs do not pile up: each goes once its viewer
// is done with it, and what a run left behind goes at the next start.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/time.h>

#include "core/helpers/invoice/convert_image_to_pdf.h"
#include "core/helpers/invoice/private_pdf_folders.h"
#include "test_support.h"

namespace {

// A stand-in for the desktop's viewer: it opens the file and keeps it open
// until it is told to quit.
std::unique_ptr<QProcess> view(const QString &path)
{
    auto viewer = std::make_unique<QProcess>();
    viewer->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; echo open; read line"),
                                         QStringLiteral("sh"), path});
    if (!viewer->waitForStarted(10000) || !QTest::qWaitFor([&] { return viewer->canReadLine(); }, 10000))
        return nullptr;
    return viewer;
}

// Another instance of the program, as far as a folder's lock goes: it holds
// the folder's lock until it is told to quit.
std::unique_ptr<QProcess> holdLock(const QString &folder)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("exec 9>>\"$1/owner.lock\"; flock -n 9 && echo held; read line"),
                                         QStringLiteral("sh"), folder});
    if (!holder->waitForStarted(10000) || !QTest::qWaitFor([&] { return holder->canReadLine(); }, 10000)
        || holder->readLine() != "held\n")
        return nullptr;
    return holder;
}

void quit(QProcess &viewer)
{
    viewer.write("done\n");
    viewer.closeWriteChannel();
    viewer.waitForFinished(10000);
}

} // namespace

class TestPdfFolders : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

    QStringList ours() const
    {
        QStringList found =
            QDir(tmp.path()).entryList({PrivatePdfFolders::pattern() + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
        found.sort();
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        PrivatePdfFolders::instance().setTimings(50, 60 * 60 * 1000);
    }

    // A PDF stays while no viewer has opened it yet and while its viewer
    // shows it; it goes once the viewer is done.
    void goesWhenItsViewerIsDone()
    {
        QImage receipt(200, 300, QImage::Format_Grayscale8);
        receipt.fill(0x80);
        const QString path = convertImageToPdf(pngBytes(receipt), QStringLiteral("INV-7.pdf"));
        QCOMPARE(ours().size(), 1);
        QTest::qWait(300); // several looks: nobody has it open yet, and it stays
        QVERIFY(QFile::exists(path));

        const auto viewer = view(path);
        QVERIFY(viewer);
        QTRY_COMPARE_WITH_TIMEOUT(PrivatePdfFolders::instance().inView().size(), 1, 20000); // seen shown: it stays
        QVERIFY(QFile::exists(path));
        quit(*viewer);
        QTRY_COMPARE_WITH_TIMEOUT(ours(), QStringList(), 10000);
        QVERIFY(PrivatePdfFolders::instance().tracked().isEmpty());
    }

    // At start, the folders a run that is over left go (its lock free, or
    // an older version's without a lock, an hour old); one a viewer still
    // shows goes when that viewer is done. Those of a run still going stay:
    // this run's quotation, its viewer done reading it, and another
    // instance's, whose lock that instance holds. Another account's names
    // are left alone.
    void leftoversGoAtTheNextStart()
    {
        QDir dir(tmp.path());
        for (const QString &name : {QStringLiteral("zorvi-pdf-AAAAAA"), QStringLiteral("zorvi-pdf-BBBBBB"),
                                    QStringLiteral("zorvi-pdf-LIVE01"), QStringLiteral("zorvi-pdf-OLDOLD"),
                                    QStringLiteral("other-pdf-CCCCCC")}) {
            QVERIFY(dir.mkdir(name));
            QFile file(dir.filePath(name + QStringLiteral("/INV-1.pdf")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 customer name");
            if (name != QStringLiteral("zorvi-pdf-OLDOLD")) {
                QFile lock(dir.filePath(name + QStringLiteral("/owner.lock")));
                QVERIFY(lock.open(QIODevice::WriteOnly));
            }
        }
        const timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        QCOMPARE(::utimes(QFile::encodeName(dir.filePath(QStringLiteral("zorvi-pdf-OLDOLD"))).constData(), anHourAgo), 0);
        const auto viewer = view(dir.filePath(QStringLiteral("zorvi-pdf-BBBBBB/INV-1.pdf")));
        QVERIFY(viewer);
        const auto otherInstance = holdLock(dir.filePath(QStringLiteral("zorvi-pdf-LIVE01")));
        QVERIFY(otherInstance);
        QImage quotation(200, 300, QImage::Format_Grayscale8);
        quotation.fill(0x40);
        const QString shown = convertImageToPdf(pngBytes(quotation), QStringLiteral("QUO-3.pdf"));
        const QString shownFolder = QFileInfo(QFileInfo(shown).path()).fileName();

        PrivatePdfFolders next; // as another start has it
        next.setTimings(50, 60 * 60 * 1000);
        next.adoptLeftovers();
        QStringList stay{QStringLiteral("zorvi-pdf-BBBBBB"), QStringLiteral("zorvi-pdf-LIVE01"), shownFolder};
        stay.sort();
        QTRY_COMPARE_WITH_TIMEOUT(ours(), stay, 10000);
        quit(*viewer);
        stay.removeOne(QStringLiteral("zorvi-pdf-BBBBBB"));
        QTRY_COMPARE_WITH_TIMEOUT(ours(), stay, 10000);
        QVERIFY(QFile::exists(shown));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("zorvi-pdf-LIVE01/INV-1.pdf"))));
        QVERIFY(dir.exists(QStringLiteral("other-pdf-CCCCCC")));
        quit(*otherInstance);
    }
};

QTEST_MAIN(TestPdfFolders)
#include "tst_pdf_folders.moc"
