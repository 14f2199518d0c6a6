#include <QLoggingCategory>
#include "core/session/session.h"
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/cubit/bloc_observer.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/network/network_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "core/utils/multi_window_service.h"
#include "shell_fixture.h"
#include "ui/resources/app_theme.h"

namespace {
// Records the observer's lines as the console shows them.
QStringList *g_lines = nullptr;
// Qt takes a plain function as message handler, so the target list is reached through g_lines
// instead of being passed in. Messages of other categories, or arriving while g_lines is null, are
// dropped and not handed on to the previous handler.
void captureState(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category is a C string; wrapping it in a QByteArray compares the characters instead of
    // the pointers.
    if (g_lines && QByteArray(context.category) == "zorvi.state")
        g_lines->append(message);
}

// Stands in for the connectivity monitor: a signal and a "source".
class FakeMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString source MEMBER source)
public:
    // Declared as a MEMBER property, so it can be read by name through QObject without a getter.
    // networkFollowsMonitor() expects this value back right after init().
    QString source = QStringLiteral("ethernet");
Q_SIGNALS:
    // The test emits this with kind and flag at odds, such as "none" with true, to show that the
    // kind decides.
    void myStream(const QString &kind, bool reachable);
};
} // namespace

class TestShellHolders : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    // Frees the fixture here and not in the next init(), where make_unique would build the new one
    // while the old one still lives.
    void cleanup() { fx.reset(); }

    void processRole_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("customerDisplay");
        // With no arguments there is no first one to compare, and the answer has to be false.
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("first exact") << QStringList{"multi_window"} << true;
        QTest::newRow("first with more") << QStringList{"multi_window", "{\"id\":1}", "x"} << true;
        // The remaining rows are near misses: other case, a leading space, second position and a
        // mere prefix. The first argument is compared whole, without trimming or case folding.
        QTest::newRow("other case") << QStringList{"Multi_Window"} << false;
        QTest::newRow("upper") << QStringList{"MULTI_WINDOW"} << false;
        QTest::newRow("padded") << QStringList{" multi_window"} << false;
        QTest::newRow("later position") << QStringList{"--x", "multi_window"} << false;
        QTest::newRow("other") << QStringList{"multi"} << false;
    }
    void processRole()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, customerDisplay);
        QCOMPARE(MultiWindowService::decideSubWindow(arguments), customerDisplay);
    }

    void themeFirstStartStoresDark()
    {
        Session session{fx->store};
        ThemeCubit theme(session);
        QSignalSpy states(&theme, &Cubit::stateChanged);
        // No name exists until onAppStart() has run. The dereferences of themeName() below depend
        // on that call.
        QVERIFY(!theme.themeName().has_value());
        theme.onAppStart();
        // takeFirst() needs a recorded signal, so onAppStart() has to emit before it returns.
        QCOMPARE(states.takeFirst().at(0).toString(), QStringLiteral("OnAppStart"));
        QCOMPARE(session.themeName, QStringLiteral("Dark Theme"));
        QCOMPARE(themeNamed(*theme.themeName()).brightness, AppTheme::Brightness::Dark);
        QCOMPARE(fx->store.getData("app_theme").toString(), QStringLiteral("Dark Theme"));

        // Toggle: the new name is set and emitted, then stored.
        theme.toggleTheme();
        QCOMPARE(theme.state(), QStringLiteral("ToggleTheme"));
        QCOMPARE(session.themeName, QStringLiteral("Light Theme"));
        // An elevation of 2.0 belongs to the light theme; the dark one has 0.0.
        QCOMPARE(themeNamed(*theme.themeName()).appBarElevation, 2.0);
        QCOMPARE(fx->store.getData("app_theme").toString(), QStringLiteral("Light Theme"));
    }

    void languageFirstStartStoresNothing()
    {
        Session session{fx->store};
        LanguageCubit language(session, QStringLiteral("ar_SA"));
        language.onAppStart();
        QCOMPARE(language.state(), QStringLiteral("OnAppStart"));
        QCOMPARE(session.language, QStringLiteral("ar"));
        // An invalid value means that nothing was written: "ar", taken from "ar_SA", lives in the
        // session until the user makes a choice.
        QVERIFY(!fx->store.getData("language").isValid());

        // Toggling twice from "ar" gives "en" then "ar", storing each before the emission.
        QString storedAtEmission;
        // The slot runs inside the emission and reads the store at that moment. Were the language
        // written afterwards, storedAtEmission would still be empty after the first toggle.
        connect(&language, &Cubit::stateChanged, this,
                [&] { storedAtEmission = fx->store.getData("language").toString(); });
        language.changeLanguage();
        QCOMPARE(session.language, QStringLiteral("en"));
        QCOMPARE(storedAtEmission, QStringLiteral("en"));
        language.changeLanguage();
        QCOMPARE(session.language, QStringLiteral("ar"));
        QCOMPARE(fx->store.getData("language").toString(), QStringLiteral("ar"));
        QCOMPARE(language.state(), QStringLiteral("ChangeLanguage"));
    }

    void unknownThemeOrLanguage()
    {
        // A stored theme other than the two names gives the light theme and stays.
        fx->store.saveData("app_theme", QStringLiteral("Blue Theme"));
        Session session{fx->store};
        ThemeCubit theme(session);
        theme.onAppStart();
        QCOMPARE(session.themeName, QStringLiteral("Blue Theme"));
        QCOMPARE(themeNamed(*theme.themeName()).brightness, AppTheme::Brightness::Light);
        QCOMPARE(fx->store.getData("app_theme").toString(), QStringLiteral("Blue Theme"));
        // The unknown name is shown as light, so the toggle goes to dark and the first press makes
        // a visible change.
        theme.toggleTheme();
        QCOMPARE(session.themeName, QStringLiteral("Dark Theme"));

        // A platform language other than ar/en is English; the first toggle makes it "ar".
        LanguageCubit language(session, QStringLiteral("fr_FR"));
        QCOMPARE(language.defaultLanguage(), QStringLiteral("en"));
        language.onAppStart();
        QCOMPARE(session.language, QStringLiteral("en"));
        language.changeLanguage();
        QCOMPARE(session.language, QStringLiteral("ar"));

        // A stored language other than ar/en is not taken either.
        fx->store.saveData("language", QStringLiteral("de"));
        LanguageCubit stored(session, QStringLiteral("en_US"));
        stored.onAppStart();
        // The session held "ar" after the toggle above, so "en" is no leftover: onAppStart()
        // replaced it and passed over the stored "de".
        QCOMPARE(session.language, QStringLiteral("en"));
    }

    void networkFollowsMonitor()
    {
        FakeMonitor monitor;
        NetworkCubit::useMonitor(&monitor);
        NetworkCubit network(NetworkCubit::monitorSource());
        network.init(NetworkCubit::monitor());
        QCOMPARE(network.state(), QStringLiteral("NetworkInitial"));
        QCOMPARE(network.connectivityResult(), QStringLiteral("ethernet"));

        // Created after init(), so the count below covers just the three signals emitted by hand.
        QSignalSpy states(&network, &Cubit::stateChanged);
        // No connection but reachable: still no connection.
        Q_EMIT monitor.myStream(QStringLiteral("none"), true);
        QVERIFY(network.isDisconnected());
        // A connection without reachability counts as connected.
        Q_EMIT monitor.myStream(QStringLiteral("wifi"), false);
        QCOMPARE(network.connectivityResult(), QStringLiteral("wifi"));
        // The same result again still emits.
        Q_EMIT monitor.myStream(QStringLiteral("wifi"), false);
        QCOMPARE(states.count(), 3);
        for (const auto &state : states)
            QCOMPARE(state.at(0).toString(), QStringLiteral("Init"));
        // Clears the shared pointer before the local monitor goes out of scope, and sets up the
        // case without a monitor.
        NetworkCubit::useMonitor(nullptr);

        // Without a monitor the holder starts with no connection and waits.
        NetworkCubit alone(NetworkCubit::monitorSource());
        alone.init(NetworkCubit::monitor());
        QVERIFY(alone.isDisconnected());
    }

    void observerLines()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zorvi.state.debug=true"));
        QStringList lines;
        g_lines = &lines;
        const auto previous = qInstallMessageHandler(captureState);
        BlocObserver observer;
        BlocObserver::install(&observer);
        {
            // The inner block destroys the cubit while the observer is still installed; otherwise
            // the onClose line would be missing.
            Session session{fx->store};
            ThemeCubit theme(session);
            theme.onAppStart();
        }
        BlocObserver::install(nullptr);
        // The handler goes back before the checks, since a failing check returns at once and would
        // leave g_lines pointing at a dead list.
        qInstallMessageHandler(previous);
        g_lines = nullptr;
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("onCreate -- ThemeCubit"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("onChange -- ThemeCubit, ")), qPrintable(lines[1]));
        QVERIFY(lines[1].contains(QStringLiteral("ThemeInitial")) && lines[1].contains(QStringLiteral("OnAppStart")));
        QCOMPARE(lines[2], QStringLiteral("onClose -- ThemeCubit"));
    }
};

// Supplies main(). The include below it is needed because a Q_OBJECT class defined in a .cpp file
// must pull in its own moc output.
QTEST_MAIN(TestShellHolders)
#include "tst_shell_holders.moc"
