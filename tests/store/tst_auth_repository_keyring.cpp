// Runs inside a private D-Bus session with a throwaway unlocked keyring.
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <qt6keychain/keychain.h>

#include "core/repository/auth_repository.h"
#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"
#include "store_fixture.h"
#include "test_support.h"
#include "core/session/session.h"

static const char *const kLoadArg = "--print-loaded-token";
static const char *const kNoStoreArg = "--without-credential-store";
static const QString kSecret = QStringLiteral("81|zorvi-test-token-5f3a9c");

// What the credential store itself holds under the program's name.
struct Entry
{
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};
static Entry readKeyring()
{
    QKeychain::ReadPasswordJob job(AuthRepository::serviceName);
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("Token"));
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&] { done = true; });
    job.start();
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return {};
    return {job.error(), job.textData()};
}

// Child: a fresh process loads the token and prints what it found.
static int printLoadedToken()
{
    AuthRepository repository;
    await(repository.loadToken());
    const auto token = repository.getToken();
    std::printf("loaded:%s\n", token ? qPrintable(*token) : "<none>");
    return 0;
}

// Child: a process that reaches no credential store signs in. It leaves the
// token set, so a copy written anywhere is still there for the parent to find.
static int runWithoutCredentialStore()
{
    LocalStore store;
    if (!store.init())
        return 2;
    Session session(store);
    AuthRepository repository;
    await(repository.loadToken()); // start-up read: fails fast, nothing found
    std::printf("loaded:%s\n", repository.getToken() ? "found" : "none");
    AuthRepository::setFirstTime(session.store(), false);
    await(repository.setToken(kSecret));
    std::printf("memory:%s\n", repository.getToken() == kSecret ? "kept" : "lost");
    std::printf("shared:%s\n", AuthRepository().getToken() == kSecret ? "yes" : "no");
    std::printf("first-time:%s\n", AuthRepository::isFirstTime(session.store()) ? "true" : "false");
    store.close();
    return 0;
}

class TestAuthRepositoryKeyring : public QObject, StoreFixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    static QString loadInFreshProcess()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kLoadArg)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return QStringLiteral("<child failed> ") + QString::fromUtf8(child.readAllStandardError());
        const QString loaded = QString::fromUtf8(child.readAllStandardOutput()).trimmed().section(u':', 1);
        // A failed read says why (the credential store's own words).
        const QString err = QString::fromUtf8(child.readAllStandardError());
        return err.contains(QStringLiteral("credential store")) ? loaded + QStringLiteral(" | ") + err.trimmed() : loaded;
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        useFreshDataDir(dir->path());
        QVERIFY(store.init());
        await(AuthRepository().removeToken());
    }
    void cleanup()
    {
        store.close();
        dir.reset();
    }

    void tokenLivesInTheCredentialStore()
    {
        AuthRepository repository;
        await(repository.setToken(kSecret));
        QCOMPARE(repository.getToken(), kSecret);
        const Entry stored = readKeyring();
        QCOMPARE(stored.error, QKeychain::NoError);
        QCOMPARE(stored.text, kSecret);
        // Another run of the program finds it at start-up.
        QCOMPARE(loadInFreshProcess(), kSecret);
        // Every repository of this run sees the same token.
        QCOMPARE(AuthRepository().getToken(), kSecret);
        // Not in the plain store.
        QVERIFY(!store.getData(StorageKeys::token).isValid());

        await(repository.setToken(QStringLiteral("82|replaced")));
        QCOMPARE(readKeyring().text, QStringLiteral("82|replaced"));

        // Sign-out removes it everywhere.
        await(repository.removeToken());
        QVERIFY(!repository.getToken().has_value());
        QCOMPARE(readKeyring().error, QKeychain::EntryNotFound);
        QCOMPARE(loadInFreshProcess(), QStringLiteral("<none>"));
        await(repository.removeToken()); // removing again is harmless
    }

    // A start-up read that answers late must not undo a newer sign-in or sign-out.
    void lateLoadDoesNotOverwriteNewerToken()
    {
        AuthRepository repository;
        await(repository.setToken(QStringLiteral("1|old")));

        QFuture<void> load = repository.loadToken();
        await(repository.setToken(QStringLiteral("2|new")));
        await(load);
        QCOMPARE(repository.getToken(), QStringLiteral("2|new"));

        load = repository.loadToken();
        await(repository.removeToken());
        await(load);
        QVERIFY(!repository.getToken().has_value());
        QCOMPARE(readKeyring().error, QKeychain::EntryNotFound);
    }

    void firstTimeFlag()
    {
        QVERIFY(AuthRepository::isFirstTime(store));
        AuthRepository::setFirstTime(store, false);
        QVERIFY(!AuthRepository::isFirstTime(store));
        QCOMPARE(store.getData(StorageKeys::firstTime), QVariant(false));
        AuthRepository::setFirstTime(store, true);
        QVERIFY(AuthRepository::isFirstTime(store));
        // An unreadable flag counts as a first run: the cashier signs in again.
        QVERIFY(store.saveData(StorageKeys::firstTime, QStringLiteral("false")));
        QVERIFY(AuthRepository::isFirstTime(store));
    }

    // No credential store: the token is kept for this run only, nothing hangs
    // or crashes, and the token is written nowhere (files, console).
    void withoutCredentialStore_data()
    {
        QTest::addColumn<QString>("busAddress");
        QTest::newRow("no session bus") << QString();
        QTest::newRow("bus address that leads nowhere") << QStringLiteral("unix:path=/nonexistent/zorvi-bus");
    }
    void withoutCredentialStore()
    {
        QFETCH(QString, busAddress);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
        env.insert(QStringLiteral("ZORVI_DATA_DIR"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));

        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kNoStoreArg)});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, err.constData());
        QCOMPARE(out, QByteArray("loaded:none\nmemory:kept\nshared:yes\nfirst-time:false\n"));
        QVERIFY2(err.contains("credential store"), "the failure is reported");

        const QByteArray utf8 = kSecret.toUtf8();
        const QByteArray utf16(reinterpret_cast<const char *>(kSecret.utf16()), kSecret.size() * 2);
        QVERIFY(!out.contains(utf8) && !err.contains(utf8));
        bool storeSeen = false;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(utf8) && !bytes.contains(utf16), qPrintable(f.fileName()));
            storeSeen |= f.fileName().endsWith(QStringLiteral("zorvi_store.sqlite"));
        }
        QVERIFY2(storeSeen, "the local store was written"); // so the scan looked where it matters
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], kLoadArg) == 0)
        return printLoadedToken();
    if (argc >= 2 && qstrcmp(argv[1], kNoStoreArg) == 0)
        return runWithoutCredentialStore();
    TestAuthRepositoryKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_auth_repository_keyring.moc"
