// Queued sales when the disk lies: a write-ahead-log frame, an overflow page,
// the bytes of a cell or the last page of a list damaged on a real store
// file. Judged by what the back office stores and what the cashier is told.
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <limits>

#include "core/utils/app_localizations.h"
#include "queue_test_support.h"

using namespace queue_test;

namespace {

constexpr qsizetype kPage = 4096;

// A sale of 20 lines whose names show where each one lies in the file: its
// JSON runs over several overflow pages.
Invoice bigSale(int n)
{
    Invoice i = sale(n);
    QList<Product> lines;
    for (int k = 1; k <= 20; ++k)
        lines.append(Product::fromJson(Json{{"id", k},
                                            {"en_name", QStringLiteral("Line-%1-%2-").arg(n).arg(k).toStdString()
                                                            + std::string(300, 'l')},
                                            {"price", 1},
                                            {"count", 1}}));
    i.products = lines;
    return i;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Overwrites `count` bytes at `at` of the file with bytes that are no text
// of a sale (a quote and braces among them), or, `letters`, with letters
// that leave it a well-formed text saying something else.
bool scribble(const QString &path, qsizetype at, qsizetype count, bool letters = false)
{
    QByteArray bytes = readFile(path);
    if (at < 0 || at + count > bytes.size())
        return false;
    const QByteArray junk = letters ? QByteArray("Z") : QByteArray("\x01Z\"}{\xff");
    for (qsizetype i = 0; i < count; ++i)
        bytes[at + i] = junk[i % junk.size()];
    return writeFile(path, bytes);
}

// A leaf page of the store's tables: where it is and the first row id it holds.
struct LeafPage
{
    qsizetype offset = 0;
    qint64 firstRow = 0;
    qint64 lastRow = 0;
};

qint64 varint(const QByteArray &bytes, qsizetype &at)
{
    qint64 value = 0;
    for (int i = 0; i < 9 && at < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[at++]);
        if (i == 8)
            return (value << 8) | b;
        value = (value << 7) | (b & 0x7f);
        if (!(b & 0x80))
            break;
    }
    return value;
}

// The leaves of the sale lists (table leaves, page type 13, holding sales)
// with the row ids they hold.
QList<LeafPage> tableLeaves(const QByteArray &file)
{
    QList<LeafPage> leaves;
    for (qsizetype page = kPage; page + kPage <= file.size(); page += kPage) {
        if (quint8(file[page]) != 0x0d)
            continue;
        const int cells = (quint8(file[page + 3]) << 8) | quint8(file[page + 4]);
        LeafPage leaf{page, std::numeric_limits<qint64>::max(), 0};
        for (int c = 0; c < cells; ++c) {
            qsizetype at = page + ((quint8(file[page + 8 + 2 * c]) << 8) | quint8(file[page + 9 + 2 * c]));
            varint(file, at); // the payload's length
            const qint64 row = varint(file, at);
            leaf.firstRow = std::min(leaf.firstRow, row);
            leaf.lastRow = std::max(leaf.lastRow, row);
        }
        // The lists' rows only (the values' table grows its row ids too).
        if (cells > 0 && file.mid(page, kPage).contains("\"invoice_no\":"))
            leaves.append(leaf);
    }
    return leaves;
}

// The leaves holding the highest row ids, back to one whose first row is odd.
QList<LeafPage> lastLeavesFromAQueueRow(const QByteArray &file)
{
    QList<LeafPage> leaves = tableLeaves(file);
    std::sort(leaves.begin(), leaves.end(), [](const LeafPage &a, const LeafPage &b) { return a.lastRow < b.lastRow; });
    QList<LeafPage> last;
    while (!leaves.isEmpty()) {
        last.append(leaves.takeLast());
        if (last.constLast().firstRow % 2 == 1)
            return last;
    }
    return {};
}

} // namespace

class TestQueueDiskDamage : public QObject
{
    Q_OBJECT
    std::unique_ptr<QueueFixture> fx;
    std::unique_ptr<QTemporaryDir> restarted; // the till's folder after a power cut

    SentInvoice send(const Invoice &s) const { return await(InvoiceRepository(fx->session).sendInvoice(s)); }
    void queueOffline(int from, int to, int big = 0) const
    {
        setOnline(false);
        for (int n = from; n <= to; ++n)
            QVERIFY(send(n == big ? bigSale(n) : sale(n)).queued());
        setOnline(true);
    }

    // The program started on the store at `path`, as appMain starts it: the
    // store opened, the journal checked, card sales recovered. What the
    // cashier is told, in English and in Arabic (empty: nothing).
    QStringList startTill(const QString &path)
    {
        fx->store.close();
        const LocalStore::Opening opened = fx->store.open(path);
        if (opened.outcome != LocalStore::Opening::Outcome::Opened
            && opened.outcome != LocalStore::Opening::Outcome::Damaged)
            return {QStringLiteral("(the store did not open)")};
        InvoiceRepository repository(fx->session);
        const JournalCheck check = repository.checkJournal();
        repository.recoverCharging();
        QStringList told;
        for (const char *code : {"en", "ar"}) {
            AppLocalizations locale{QString::fromLatin1(code)};
            locale.load();
            const QString text = OfflineQueue::journalCheckText(check, [&locale](const QString &key) { return locale.translate(key); });
            if (!text.isEmpty())
                told << text;
        }
        return told;
    }

    // Uploads the queue; the notices it gave.
    QStringList sync()
    {
        Feedback fb;
        await(InvoiceRepository(fx->session, fb.sinks()).syncInvoices());
        return fb.toasts + fb.dialogs;
    }

    // The next checkout's sale, numbered as checkout numbers it, posted.
    QString nextSalePosted()
    {
        InvoiceRepository repository(fx->session);
        const QString number = repository.nextInvoiceNo();
        Invoice next = sale(0);
        next.invoiceNo = number;
        const SentInvoice sent = send(next);
        return sent.accepted() ? number : QStringLiteral("(not accepted)");
    }

private Q_SLOTS:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zorvi.network.debug=false")); }
    void init()
    {
        qputenv("ZORVI_REPLY_TIMEOUT_MS", "3000");
        fx = std::make_unique<QueueFixture>();
    }
    void cleanup()
    {
        fx.reset();
        restarted.reset();
        qunsetenv("ZORVI_REPLY_TIMEOUT_MS");
    }

    // 30 sales queued offline, the last 15 after the last checkpoint, so they
    // live only in the log; the power goes, and one frame of the log in the
    // middle of them is overwritten. The store opens as whole with 15 sales.
    // The cashier hears which numbers are gone, the 15 that are left upload,
    // and the next sale takes a number above every number given out.
    void damagedLogFrameIsToldAndItsNumbersStayUsed()
    {
        queueOffline(1, 15);
        QVERIFY(QSqlQuery(fx->connection()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        queueOffline(16, 30);

        // The power cut: the files as they are on the disk now.
        restarted = std::make_unique<QTemporaryDir>();
        const QString copy = restarted->filePath(QStringLiteral("zorvi_store.sqlite"));
        for (const char *suffix : {"", "-wal", "-mark"})
            if (QFile::exists(fx->storeFile + QLatin1String(suffix)))
                QVERIFY(QFile::copy(fx->storeFile + QLatin1String(suffix), copy + QLatin1String(suffix)));
        // The frame that carries sale 16, the first after the checkpoint.
        const QByteArray log = readFile(copy + QStringLiteral("-wal"));
        const qsizetype pageSize = (quint8(log[8]) << 24) | (quint8(log[9]) << 16) | (quint8(log[10]) << 8) | quint8(log[11]);
        QCOMPARE(pageSize, kPage);
        const qsizetype at = log.indexOf(saleNo(16).toLatin1());
        QVERIFY(at > 32);
        const qsizetype frame = (at - 32) / (24 + pageSize);
        QVERIFY(scribble(copy + QStringLiteral("-wal"), 32 + frame * (24 + pageSize) + 24, pageSize));

        const QStringList told = startTill(copy);
        QCOMPARE(told.size(), 2);
        for (const QString &text : told) {
            QVERIFY2(text.contains(QStringLiteral("INV-16")) && text.contains(saleNo(30)), qPrintable(text));
            QVERIFY2(!text.contains(saleNo(15)) && !text.contains(QStringLiteral("INV-31")), qPrintable(text));
        }
        QVERIFY2(told[1].contains(QStringLiteral("إلى")), qPrintable(told[1]));

        sync();
        QCOMPARE(fx->storedNumbers(), range(1, 15));
        // Never a number whose receipt is already out.
        QCOMPARE(nextSalePosted(), QStringLiteral("INV-31"));
        // Told once: the next start finds nothing more.
        QCOMPARE(startTill(copy), QStringList());
        QCOMPARE(nextSalePosted(), QStringLiteral("INV-32"));
    }

    // A queued sale whose bytes were changed where the file format does not
    // look: it is told as damaged, under its number, at start; the others
    // upload; it is never taken for another store's sale.
    void damagedSaleIsToldNeverUploadedNorForeign_data()
    {
        QTest::addColumn<QByteArray>("marker"); // what lies where the damage goes
        QTest::addColumn<int>("offset");        // from the marker
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("damaged");   // the number of the damaged sale
        QTest::addColumn<bool>("letters");      // the damage still reads as a sale
        QTest::newRow("an overflow page of a 20-line sale") << QByteArray("Line-10-15-") << 0 << 200 << saleNo(10) << false;
        QTest::newRow("an overflow page, still a sale") << QByteArray("Line-10-15-") << 0 << 200 << saleNo(10) << true;
        QTest::newRow("the cell bytes of a queued sale") << saleNo(20).toLatin1() << 12 << 24 << saleNo(20) << false;
    }
    void damagedSaleIsToldNeverUploadedNorForeign()
    {
        QFETCH(QByteArray, marker);
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(QString, damaged);
        QFETCH(bool, letters);
        queueOffline(1, 30, 10);
        fx->store.close(); // the log folded into the file

        const QByteArray file = readFile(fx->storeFile);
        // Every copy of the sale's row (the queue's and today's list's).
        qsizetype at = -1;
        int copies = 0;
        while ((at = file.indexOf(marker, at + 1)) >= 0) {
            QVERIFY2((at + offset) % kPage > 8, "the damage would hit a page header");
            QVERIFY(scribble(fx->storeFile, at + offset, length, letters));
            ++copies;
        }
        QVERIFY(copies >= 1);

        const QStringList told = startTill(fx->storeFile);
        QCOMPARE(told.size(), 2);
        for (const QString &text : told)
            QVERIFY2(text.contains(damaged), qPrintable(text));

        const QStringList notices = sync();
        for (const QString &notice : notices)
            QVERIFY2(!notice.startsWith(InvoiceSync::offlineInvoicesKept), qPrintable(notice));
        QStringList others = range(1, 30);
        others.removeAll(damaged);
        QCOMPARE(fx->storedNumbers(), others);
        // The waiting count reads what is left: nothing.
        QCOMPARE(InvoiceRepository(fx->session).getCachedInvoices().size(), 0);
        // Told once; the damaged sale stays aside, not back in the queue.
        QCOMPARE(startTill(fx->storeFile), QStringList());
        QCOMPARE(sync(), QStringList{InvoiceSync::thereAreNoOfflineInvoices});
    }

    // The last pages of the lists are lost while a sync is uploading them;
    // the sale made just then must not take the id of a lost queued sale,
    // which the sync then removes as accepted: it uploads with the next sync.
    void salvagedStoreNeverGivesAnIdAgain()
    {
        queueOffline(1, 200);
        QSqlDatabase db = fx->connection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        // The last leaves of the lists, back to one that starts with a queued
        // sale (each sale is a queue row, then a today row: odd ids queue).
        const QList<LeafPage> damaged = lastLeavesFromAQueueRow(readFile(fx->storeFile));
        QVERIFY(!damaged.isEmpty());
        {
            QFile store(fx->storeFile);
            QVERIFY(store.open(QIODevice::ReadWrite));
            for (const LeafPage &leaf : damaged) {
                QVERIFY(store.seek(leaf.offset));
                QCOMPARE(store.write(QByteArray(kPage, 'Z')), kPage);
            }
        }
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA shrink_memory")));

        Feedback fb;
        const QFuture<void> uploading = InvoiceRepository(fx->session, fb.sinks()).syncInvoices();
        setOnline(false);
        QVERIFY(send(sale(201)).queued()); // its write meets the damage: the store is salvaged
        setOnline(true);
        await(uploading);
        sync();
        QVERIFY2(fx->storedNumbers().contains(saleNo(201)), qPrintable(fx->storedNumbers().join(QLatin1Char(' '))));
        QCOMPARE(fx->storedNumbers().size(), 201);
    }
};

QTEST_MAIN(TestQueueDiskDamage)
#include "tst_queue_disk_damage.moc"
