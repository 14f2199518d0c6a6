#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>

#include "core/repository/local_store.h"
#include "core/repository/invoice_numbers.h"
#include "core/repository/storage_keys.h"
#include "faulty_disk.h"
#include "store_fixture.h"
#include "test_support.h"

namespace K = StorageKeys;
namespace D = StorageKeys::Defaults;

static const char *const kChildArg = "--write-until-killed";
static const int kBlobPad = 512 * 1024;

// A value that shows whether it was written whole: its padding has a known length.
static QString blobOf(int n)
{
    return QString::fromStdString(Json{{"n", n}, {"pad", std::string(kBlobPad, 'x')}}.dump());
}

// Child process: keeps rewriting two keys and reports each write that returned,
// until the parent kills it.
static int writeUntilKilled(const QString &path)
{
    LocalStore store;
    if (!store.init(path))
        return 2;
    for (int n = 1; n < 100000; ++n) {
        if (!store.saveData(QStringLiteral("blob"), blobOf(n))
            || !store.saveData(QStringLiteral("counter"), n))
            return 3;
        std::printf("written %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}

class TestAppLocalStorage : public QObject, StoreFixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString storeFile() const { return dir->filePath(QStringLiteral("zorvi_store.sqlite")); }
    void reopen()
    {
        store.close();
        QVERIFY(store.init(storeFile()));
    }

private Q_SLOTS:
    void initTestCase() { FaultyDisk::install(LocalStore::sqliteVfs); }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        useFreshDataDir(dir->path());
        QVERIFY(store.init()); // the default file in the data folder
        QVERIFY(QFile::exists(storeFile()));
    }
    void cleanup()
    {
        FaultyDisk::heal();
        store.setDamageSink({});
        store.close();
        dir.reset();
    }

    // What every key reads as on a fresh machine: none, or the reader's default.
    void freshStoreDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("readerDefault"); // the constant readers use
        QTest::addColumn<QVariant>("expected");      // the documented default
        const QVariant none;
        const auto row = [](const QString &key, const QVariant &constant, const QVariant &expected) {
            QTest::newRow(qPrintable(key)) << key << constant << expected;
        };
        row(K::firstTime, D::firstTime, true);
        row(K::user, none, none);
        row(K::userLogo, none, none);
        row(K::initData, none, none);
        row(K::slider, none, none);
        row(K::language, none, none);
        row(K::appTheme, D::appTheme, QStringLiteral("Dark Theme"));
        row(K::sounds, D::sounds, true);
        row(K::tablesOption, D::tablesOption, false);
        row(K::charity, D::charity, false);
        row(K::openDrawer, D::openDrawer, false);
        row(K::customerPov, D::customerPov, false);
        row(K::geideaOption, D::geideaOption, false);
        row(K::fillPayMode, D::fillPayMode, false);
        row(K::networkPrinters, D::networkPrinters, QStringLiteral("[]"));
        row(K::printersCatId, D::printersCatId, QStringLiteral("{}"));
        row(K::categories, none, none);
        row(K::productsCategories, D::productsCategories, QStringLiteral("[]"));
        row(K::products, none, none);
        row(K::totalCount, none, none);
        row(K::page, D::page, qint64(1));
        row(K::customers, none, none);
        row(K::charities, none, none);
        row(K::tables, none, none);
        row(K::tablesCategories, none, none);
        row(K::sales, none, none);
        row(K::invoice, D::invoice, QStringLiteral("[]"));
        row(K::todayInvoices, D::todayInvoices, QStringLiteral("[]"));
        row(K::pendingInvoice, D::pendingInvoice, QStringLiteral("[]"));
        row(K::invoiceNumber, none, none);
        row(K::orderNumber, D::orderNumber, qint64(0));
        row(K::invoiceSettings, D::invoiceSettings, QString::fromStdString(Json(std::vector<bool>(14, false)).dump()));
        row(K::paperSize, D::paperSize, qint64(1));
        row(K::printCount, D::printCount, qint64(1));
    }
    void freshStoreDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, readerDefault);
        QFETCH(QVariant, expected);
        QVERIFY(!store.getData(key).isValid());
        QCOMPARE(readerDefault, expected);
        switch (expected.typeId()) {
        case QMetaType::Bool: QCOMPARE(store.getBool(key, readerDefault.toBool()), expected.toBool()); break;
        case QMetaType::LongLong: QCOMPARE(store.getInt(key, readerDefault.toLongLong()), expected.toLongLong()); break;
        case QMetaType::QString: QCOMPARE(store.getText(key, readerDefault.toString()), expected.toString()); break;
        default: QVERIFY(!expected.isValid());
        }
    }
    void tokenIsNotAStoreKey()
    {
        QCOMPARE(K::token, QStringLiteral("Token"));
        QVERIFY(!store.getData(K::token).isValid());
    }

    // Each kind comes back as itself, at once and after re-opening the file.
    void kindsAreKept_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("int 5 stays an integer") << QVariant(5) << QVariant(qint64(5));
        QTest::newRow("negative int") << QVariant(-7) << QVariant(qint64(-7));
        QTest::newRow("qint64 beyond 32 bits") << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40);
        QTest::newRow("true stays a boolean") << QVariant(true) << QVariant(true);
        QTest::newRow("false stays a boolean") << QVariant(false) << QVariant(false);
        QTest::newRow("text 5 stays a text") << QVariant(QStringLiteral("5")) << QVariant(QStringLiteral("5"));
        QTest::newRow("text true stays a text") << QVariant(QStringLiteral("true")) << QVariant(QStringLiteral("true"));
        QTest::newRow("empty text stays a text") << QVariant(QString()) << QVariant(QStringLiteral(""));
        QTest::newRow("Arabic text") << QVariant(QStringLiteral("فاتورة ضريبية ﷼")) << QVariant(QStringLiteral("فاتورة ضريبية ﷼"));
        QTest::newRow("map becomes its JSON text")
            << QVariant(QVariantMap{{"a", 1}, {"b", QStringLiteral("x")}}) << QVariant(QStringLiteral(R"({"a":1,"b":"x"})"));
    }
    void kindsAreKept()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("k");
        QVERIFY(store.saveData(key, QStringLiteral("an older value of another kind")));
        QVERIFY(store.saveData(key, value));
        for (int pass = 0; pass < 2; ++pass) {
            const QVariant got = store.getData(key);
            QCOMPARE(got.metaType(), expected.metaType());
            QCOMPARE(got, expected);
            reopen();
        }
    }

    void typedReadersRefuseOtherKinds()
    {
        QVERIFY(store.saveData(K::sounds, QStringLiteral("true")));
        QVERIFY(store.saveData(K::page, true));
        QVERIFY(store.saveData(K::language, 1));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.getBool(K::sounds, true));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.getInt(K::page, 1));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.getText(K::language));
        // Nothing was repaired.
        QCOMPARE(store.getData(K::sounds), QVariant(QStringLiteral("true")));
    }

    void onlyGetMapDecodesTheUser()
    {
        QVERIFY(!store.getMap().has_value());
        const Json other = {{"x", 1}};
        QVERIFY(store.saveJson(K::initData, other));
        QCOMPARE(store.getData(K::initData), QVariant(QStringLiteral(R"({"x":1})")));
        QVERIFY(!store.getMap().has_value());

        const Json user = {{"status", 1}, {"site_id", 7}, {"user", {{"name", "سارة"}, {"credit", 12.0}}}};
        QVERIFY(store.saveMap(user));
        QCOMPARE(store.getData(K::user).typeId(), QMetaType::QString);
        QCOMPARE(store.getMap()->dump(), user.dump()); // key order and 12.0 kept
        reopen();
        QCOMPARE(store.getMap()->dump(), user.dump());
    }

    void unreadableUserFailsAndStays_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("broken JSON") << QVariant(QStringLiteral("{\"status\": 1,"));
        QTest::newRow("a list, not a map") << QVariant(QStringLiteral("[1,2]"));
        QTest::newRow("an integer") << QVariant(3);
    }
    void unreadableUserFailsAndStays()
    {
        QFETCH(QVariant, stored);
        QVERIFY(store.saveData(K::user, stored));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.getMap());
        const QVariant kept = store.getData(K::user);
        QCOMPARE(kept.toString(), stored.toString()); // readers do not repair or drop it
    }

    void refusedKindsKeepTheOldValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("real number") << QVariant(1.5);
        QTest::newRow("whole real number") << QVariant(12.0);
        QTest::newRow("float") << QVariant(2.5f);
        QTest::newRow("list") << QVariant(QVariantList{1, 2});
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a")});
        QTest::newRow("no value") << QVariant();
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr);
        QTest::newRow("bytes") << QVariant(QByteArray("abc"));
        QTest::newRow("date-time") << QVariant(QDateTime::currentDateTime());
        QTest::newRow("unsigned beyond qint64") << QVariant(std::numeric_limits<quint64>::max());
    }
    void refusedKindsKeepTheOldValue()
    {
        QFETCH(QVariant, value);
        const QString key = K::invoice;
        QVERIFY(store.saveData(key, QStringLiteral("[{\"invoice_no\":\"A-1\"}]")));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.saveData(key, value));
        QCOMPARE(store.getData(key), QVariant(QStringLiteral("[{\"invoice_no\":\"A-1\"}]")));
        reopen();
        QCOMPARE(store.getData(key), QVariant(QStringLiteral("[{\"invoice_no\":\"A-1\"}]")));
    }
    void saveJsonRefusesWhatIsNotAMap()
    {
        QVERIFY(store.saveData(K::sales, QStringLiteral("{}")));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.saveJson(K::sales, Json::array({1})));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.saveMap(Json("text")));
        QCOMPARE(store.getData(K::sales), QVariant(QStringLiteral("{}")));
        QVERIFY(!store.getData(K::user).isValid());
    }

    void removeData()
    {
        QVERIFY(store.saveData(K::orderNumber, 41));
        QVERIFY(store.saveData(K::printCount, 2));
        QVERIFY(store.removeData(K::orderNumber));
        QVERIFY(!store.getData(K::orderNumber).isValid());
        QVERIFY(store.removeData(QStringLiteral("never stored")));
        reopen();
        QVERIFY(!store.getData(K::orderNumber).isValid());
        QCOMPARE(store.getData(K::printCount), QVariant(qint64(2)));
    }

    // A write that returned survives the process being killed right after it,
    // and a value being written when the kill lands is either old or new, whole.
    void writeSurvivesSigkill()
    {
        store.close();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArg), storeFile()});
        QVERIFY(child.waitForStarted());
        int lastReported = 0;
        while (lastReported == 0) {
            QVERIFY2(child.waitForReadyRead(30000), "the child reported no write");
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("written "))
                    lastReported = line.mid(8).toInt();
            }
        }
        child.kill(); // SIGKILL: no clean-up code runs
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY(store.init(storeFile()));
        const qint64 counter = store.getInt(QStringLiteral("counter"), 0);
        QVERIFY2(counter >= lastReported, qPrintable(QStringLiteral("%1 < %2").arg(counter).arg(lastReported)));
        const Json blob = Json::parse(store.getText(QStringLiteral("blob")).toStdString());
        QVERIFY(blob["n"].get<int>() >= lastReported);
        QCOMPARE(blob["pad"].get<std::string>().size(), size_t(kBlobPad));
    }

    // A write whose transaction fails (here: the disk is full) changes
    // nothing, in memory or on disk, and the next write goes through.
    void failedWriteIsRolledBack()
    {
        QVERIFY(store.saveData(QStringLiteral("plain"), QStringLiteral("old")));
        QVERIFY(store.appendToList(QStringLiteral("list"), QStringLiteral("1")));
        QVERIFY(store.appendToList(QStringLiteral("list"), QStringLiteral("2")));
        QSqlDatabase db = connection();
        QVERIFY(db.isOpen());
        auto pragma = [&](const QString &sql) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        };
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
            pragma(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toLongLong()));
        }
        const QString big = QString::fromStdString(Json(std::string(256 * 1024, 'y')).dump());
        QVERIFY(!store.saveData(QStringLiteral("plain"), big));
        QVERIFY(!store.saveData(QStringLiteral("list"), big)); // rows and value in one transaction
        QVERIFY(!store.appendToList(QStringLiteral("list"), big));
        QCOMPARE(store.getData(QStringLiteral("plain")).toString(), QStringLiteral("old"));
        QCOMPARE(store.getList(QStringLiteral("list")).size(), 2);

        pragma(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        QVERIFY(store.saveData(QStringLiteral("next"), QStringLiteral("new")));
        QVERIFY(store.appendToList(QStringLiteral("list"), QStringLiteral("3")));
        reopen();
        QCOMPARE(store.getData(QStringLiteral("plain")).toString(), QStringLiteral("old"));
        QCOMPARE(store.getData(QStringLiteral("next")).toString(), QStringLiteral("new"));
        QCOMPARE(store.getData(QStringLiteral("list")).toString(), QStringLiteral("[1,2,3]"));
    }

    // The data folder is created for the cashier's account alone, and so are
    // the store and the files SQLite keeps beside it.
    void storeIsPrivate()
    {
        store.close();
        const QString folder = dir->filePath(QStringLiteral("new/data"));
        useFreshDataDir(folder);
        QVERIFY(store.init());
        QVERIFY(store.saveData(QStringLiteral("k"), QStringLiteral("v")));
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(folder) & others, QFile::Permissions());
        int files = 0;
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files)) {
            QVERIFY2((f.permissions() & others) == QFile::Permissions(), qPrintable(f.fileName()));
            ++files;
        }
        QVERIFY(files >= 2); // the store and its write-ahead log
    }

    // The store cannot be opened (a folder stands where the file should
    // be): init says so and every later call fails softly.
    void unopenableStoreFailsSoftly()
    {
        store.close();
        const QString path = dir->filePath(QStringLiteral("other.sqlite"));
        QVERIFY(QDir().mkpath(path));

        QVERIFY(!store.init(path));
        QVERIFY(!store.isOpen());
        QVERIFY(!store.getData(K::sounds).isValid());
        QCOMPARE(store.getBool(K::sounds, D::sounds), true);
        QVERIFY(!store.saveData(K::sounds, false));
        QVERIFY(!store.getData(K::sounds).isValid());
        QVERIFY(!store.saveMap(Json{{"a", 1}}));
        QVERIFY(!store.getMap().has_value());
        QVERIFY(!store.removeData(K::sounds));
        QVERIFY_THROWS_EXCEPTION(StorageError, store.saveData(K::sounds, 1.5));
        QVERIFY(QFileInfo(path).isDir());
        // A later init on a good file works again.
        QVERIFY(store.init(storeFile()));
    }

    // Two stores open at once in one process, on files in two folders, beside
    // the default one: a sale queued in one is in no other, each numbers its
    // own sales, and each finds its own again when opened anew.
    void storesInOneProcessAreIndependent()
    {
        QTemporaryDir otherDir;
        const QString firstFile = dir->filePath(QStringLiteral("first/zorvi_store.sqlite"));
        const QString secondFile = otherDir.filePath(QStringLiteral("zorvi_store.sqlite"));
        LocalStore first;
        LocalStore second;
        QCOMPARE(first.open(firstFile).outcome, LocalStore::Opening::Outcome::Opened);
        QCOMPARE(second.open(secondFile).outcome, LocalStore::Opening::Outcome::Opened);

        const QString sale = QStringLiteral(R"({"invoice_no":"INV-00001","total":23})");
        QVERIFY(first.appendToList(K::invoice, sale));
        QCOMPARE(first.getList(K::invoice).size(), 1);
        QVERIFY(second.getList(K::invoice).isEmpty());
        QVERIFY(store.getList(K::invoice).isEmpty());

        InvoiceNumberStore firstNumbers(first);
        InvoiceNumberStore secondNumbers(second);
        QCOMPARE(firstNumbers.takeNextInvoiceNo(), QStringLiteral("inv-1"));
        QCOMPARE(firstNumbers.takeNextInvoiceNo(), QStringLiteral("inv-2"));
        QCOMPARE(secondNumbers.takeNextInvoiceNo(), QStringLiteral("inv-1"));
        QVERIFY(!store.getData(K::invoiceNumber).isValid());

        first.close();
        second.close();
        QVERIFY(first.init(secondFile)); // the stores swap files
        QVERIFY(second.init(firstFile));
        QVERIFY(first.getList(K::invoice).isEmpty());
        QCOMPARE(second.getList(K::invoice).constFirst().item, sale);
        QCOMPARE(InvoiceNumberStore(first).getInvoiceNo(), QStringLiteral("inv-1"));
        QCOMPARE(InvoiceNumberStore(second).getInvoiceNo(), QStringLiteral("inv-2"));
    }

    // A connection of this process beside the store's (its worker's, which
    // writes the catalogue's bulk) writes to the file while the store is
    // open, and a write of the store made while it holds the file waits for
    // it and lands; a second copy of the program is still kept out
    // (tst_queue_second_instance).
    void aConnectionBesideTheStoreWritesToo()
    {
        std::atomic<bool> held{false};
        std::atomic<bool> storeWriting{false};
        const QByteArray file = storeFile().toUtf8();
        QFuture<int> beside = QtConcurrent::run([&] {
            sqlite3 *db = nullptr;
            int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_busy_timeout(db, 5000);
                rc = sqlite3_exec(db, "BEGIN IMMEDIATE; CREATE TABLE beside (n INTEGER); INSERT INTO beside VALUES (7);",
                                  nullptr, nullptr, nullptr);
            }
            held = rc == SQLITE_OK;
            while (rc == SQLITE_OK && !storeWriting)
                QThread::yieldCurrentThread();
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return rc;
        });
        waitUntil([&] { return held || beside.isFinished(); }, QStringLiteral("the file held beside the store"));
        QVERIFY(held);
        storeWriting = true;
        QVERIFY(store.saveData(K::sounds, false));
        QCOMPARE(beside.result(), SQLITE_OK);
        reopen();
        QCOMPARE(store.getBool(K::sounds, D::sounds), false);
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(store.nativeHandle(), "SELECT n FROM beside", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 7);
        sqlite3_finalize(st);
    }

    // A store that cannot be opened (a file stands where its folder should
    // be) fails on its own: the store open beside it goes on writing.
    void aStoreThatCannotOpenLeavesTheOtherWorking()
    {
        QFile blocker(dir->filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LocalStore failing;
        QCOMPARE(failing.open(dir->filePath(QStringLiteral("blocked/zorvi_store.sqlite"))).outcome,
                 LocalStore::Opening::Outcome::Failed);
        QVERIFY(!failing.isOpen());
        QVERIFY(!failing.saveData(K::sounds, false));

        QVERIFY(store.isOpen());
        QVERIFY(store.saveData(K::sounds, false));
        reopen();
        QCOMPARE(store.getBool(K::sounds, D::sounds), false);
    }

    // A store file that is damaged, or no store at all, is no second copy
    // running: it is kept aside byte for byte under a name no file had (an
    // earlier one set aside stays), what can be read of it goes into a new
    // store, and the program goes on with that. A damaged page is found when
    // the lists are read, never a part of the queue handed over as the whole.
    void damagedStoreIsKeptAsideAndReadBack_data()
    {
        QTest::addColumn<bool>("foreign"); // not a store at all
        QTest::newRow("one page of the queue overwritten") << false;
        QTest::newRow("a file that is not a store") << true;
    }
    void damagedStoreIsKeptAsideAndReadBack()
    {
        QFETCH(bool, foreign);
        const int sales = 200;
        const auto saleText = [](int n) {
            return QString::fromStdString(Json{{"invoice_no", QStringLiteral("INV-%1").arg(n, 5, 10, QLatin1Char('0')).toStdString()},
                                               {"note", std::string(300, 'n')}}.dump());
        };
        for (int n = 1; n <= sales; ++n)
            QVERIFY(store.appendToList(K::invoice, saleText(n), QStringLiteral("7")));
        QVERIFY(store.saveData(K::invoiceNumber, QStringLiteral("INV-00200")));
        store.close();

        QByteArray bytes;
        {
            QFile file(storeFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        if (foreign) {
            bytes = QByteArray(8192, 'g');
        } else {
            // The page that holds sale 100, overwritten.
            const qsizetype at = bytes.indexOf("INV-00100");
            QVERIFY(at > 0);
            const qsizetype page = at / 4096 * 4096;
            bytes.replace(page, 4096, QByteArray(4096, 'Z'));
        }
        {
            QFile file(storeFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        // A file an earlier damage left aside is never overwritten.
        const QString earlier = dir->filePath(QStringLiteral("zorvi_store.damaged-earlier.sqlite"));
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier");
        }

        const LocalStore::Opening opened = store.open(storeFile());
        QCOMPARE(opened.outcome, LocalStore::Opening::Outcome::Damaged); // never "already running"
        QVERIFY(store.isOpen());
        QVERIFY(!opened.whole);
        const QStringList aside = QDir(dir->path()).entryList({QStringLiteral("zorvi_store.damaged-*")}, QDir::Files);
        QVERIFY(aside.contains(QFileInfo(opened.asidePath).fileName()));
        QCOMPARE(aside.size(), 2);
        for (const QString &name : aside) {
            QFile file(dir->filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), name == QFileInfo(earlier).fileName() ? QByteArray("earlier") : bytes);
        }

        // Read from both ends of the damage: what is read is whole, in order.
        const auto queue = store.getList(K::invoice);
        QCOMPARE(opened.queued, queue.size());
        if (foreign) {
            QVERIFY(queue.isEmpty());
        } else {
            QVERIFY2(queue.size() > sales - 20 && queue.size() < sales, qPrintable(QString::number(queue.size())));
            QCOMPARE(queue.constFirst().item, saleText(1));
            QCOMPARE(queue.constLast().item, saleText(sales));
            for (const auto &element : queue)
                QCOMPARE(element.tag, QStringLiteral("7"));
            QCOMPARE(store.getText(K::invoiceNumber), QStringLiteral("INV-00200"));
        }
        // The new store takes writes and opens as it is next time.
        QVERIFY(store.appendToList(K::invoice, saleText(sales + 1)));
        reopen();
        QCOMPARE(store.getList(K::invoice).size(), queue.size() + 1);
        QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("zorvi_store.damaged-*")}, QDir::Files).size(), 2);
    }

    // The mark beside the store: a write torn by a power cut leaves the one
    // before it, never nothing and never a torn one; it outlives the store.
    void markSurvivesATornWrite()
    {
        QVERIFY(store.saveMark("reached", 1));
        QVERIFY(store.saveMark("reached", 2));
        store.close();
        const QString mark = storeFile() + QStringLiteral("-mark");
        QByteArray bytes;
        {
            QFile file(mark);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        const qsizetype newest = bytes.indexOf("\"reached\":2");
        QVERIFY(newest > 0);
        {
            QFile file(mark);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(newest + 2));
            QVERIFY(file.write("\x7f") == 1);
        }
        reopen();
        QCOMPARE(store.mark("reached").dump(), std::string("1"));
        QVERIFY(store.saveMark("reached", 3));
        reopen();
        QCOMPARE(store.mark("reached").dump(), std::string("3"));
        // A new store in its place (a damaged one set aside) goes on from it.
        store.close();
        QVERIFY(QFile::remove(storeFile()));
        reopen();
        QCOMPARE(store.mark("reached").dump(), std::string("3"));
    }

    // Damage found while the program runs, when a write of unknown outcome
    // is read back: the damaged file is kept aside as at start, what can be
    // read goes into a new store, and the program hears of it (the cashier
    // is told as at start), never a log line alone.
    // 200 queued sales, then the page of the file that holds `number`
    // overwritten while the store is open, its copy in memory let go.
    static QString sale(int n)
    {
        return QString::fromStdString(Json{{"invoice_no", QStringLiteral("INV-%1").arg(n, 5, 10, QLatin1Char('0')).toStdString()},
                                           {"note", std::string(300, 'n')}}.dump());
    }
    void queueSalesAndDamageThePageOf(const QByteArray &number)
    {
        for (int n = 1; n <= 200; ++n)
            QVERIFY(store.appendToList(K::invoice, sale(n)));
        QSqlDatabase db = connection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qsizetype at = file.readAll().indexOf(number);
        QVERIFY(at > 0);
        QVERIFY(file.seek(at / 4096 * 4096));
        QCOMPARE(file.write(QByteArray(4096, 'Z')), 4096);
        file.close();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA shrink_memory")));
    }

    void damageFoundWhileRunningIsKeptAsideAndTold()
    {
        queueSalesAndDamageThePageOf("INV-00100");
        if (QTest::currentTestFailed())
            return;
        QList<LocalStore::Opening> told;
        store.setDamageSink([&told](const LocalStore::Opening &found) { told << found; });

        FaultyDisk::failSyncs(1);
        store.saveData(QStringLiteral("counter"), 1);
        FaultyDisk::heal();

        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].outcome, LocalStore::Opening::Outcome::Damaged);
        QVERIFY(!told[0].whole);
        QVERIFY(QFileInfo::exists(told[0].asidePath));
        QCOMPARE(QFileInfo(told[0].asidePath).dir(), QDir(dir->path()));
        QVERIFY(store.isOpen());
        const qsizetype queued = store.getList(K::invoice).size();
        QCOMPARE(told[0].queued, queued);
        QVERIFY2(queued > 180 && queued < 200, qPrintable(QString::number(queued)));
        // The new store takes writes; nothing more is told.
        QVERIFY(store.saveData(QStringLiteral("counter"), 2));
        QCOMPARE(told.size(), 1);
    }

    // A sale whose write runs into the damage itself (the page it goes on):
    // the store is set aside and told as when damage is found reading back,
    // and the sale is queued in the new store.
    void damageHitByAWriteKeepsTheSale()
    {
        queueSalesAndDamageThePageOf("INV-00200");
        if (QTest::currentTestFailed())
            return;
        QList<LocalStore::Opening> told;
        store.setDamageSink([&told](const LocalStore::Opening &found) { told << found; });

        QVERIFY(store.appendToList(K::invoice, sale(201)));

        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].outcome, LocalStore::Opening::Outcome::Damaged);
        QVERIFY(QFileInfo::exists(told[0].asidePath));
        QVERIFY(store.isOpen());
        const QList<LocalStore::ListElement> queued = store.getList(K::invoice);
        QCOMPARE(queued.size(), told[0].queued + 1);
        QVERIFY2(told[0].queued > 180 && told[0].queued < 200, qPrintable(QString::number(told[0].queued)));
        QCOMPARE(queued.last().item, sale(201));
        // Kept at the next start too.
        reopen();
        QCOMPARE(store.getList(K::invoice).last().item, sale(201));
        QCOMPARE(told.size(), 1);
    }

    // Damage is one store's own: the store beside the damaged one is not
    // set aside, hears nothing of it and keeps its sale.
    void damageStaysWithItsStore()
    {
        QTemporaryDir otherDir;
        LocalStore other;
        QVERIFY(other.init(otherDir.filePath(QStringLiteral("zorvi_store.sqlite"))));
        QVERIFY(other.appendToList(K::invoice, sale(1)));
        QList<LocalStore::Opening> told;
        store.setDamageSink([&told](const LocalStore::Opening &found) { told << found; });
        QList<LocalStore::Opening> toldOther;
        other.setDamageSink([&toldOther](const LocalStore::Opening &found) { toldOther << found; });

        queueSalesAndDamageThePageOf("INV-00200");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(store.appendToList(K::invoice, sale(201)));

        QCOMPARE(told.size(), 1);
        QVERIFY(toldOther.isEmpty());
        QVERIFY(other.isOpen());
        QCOMPARE(QDir(otherDir.path()).entryList({QStringLiteral("*damaged*")}), QStringList());
        const QList<LocalStore::ListElement> kept = other.getList(K::invoice);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().item, sale(1));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], kChildArg) == 0)
        return writeUntilKilled(QString::fromLocal8Bit(argv[2]));
    TestAppLocalStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_local_storage.moc"
