/*
 * Drives the application window in-process and checks start-up, navigation, language, theme and
 * scaling. Each test gets a new ShellFixture, start() builds AppMainBlocProvider on the fixture's
 * session, and the test then acts through the Navigator or a cubit found from app->pos(). Results
 * are read from route names, texts on the screen, the process-wide look and the fixture's store.
 * Start-up and unknown routes are also followed through log lines, which LineCapture collects by
 * replacing Qt's message handler.
 */
#include <QLoggingCategory>
#include "core/session/session.h"
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
#include "core/cubit/bloc_observer.h"
#include "core/cubit/home/invoice/printers/printers_cubit.h"
#include "core/cubit/language/language_cubit.h"
#include "core/cubit/theme/theme_cubit.h"
#include "shell_fixture.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/navigator.h"
#include "ui/helper/route_generator.h"
#include "ui/resources/app_colors.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/splash_screen/splash_screen.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/network_error_screen.h"

namespace {
// Qt's message handler is a plain function without a user pointer, so the list it fills has to be
// reached through a global. Null means that nothing is being captured.
QStringList *g_lines = nullptr;
void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    const QByteArray category(context.category);
    if (g_lines && (category == "zorvi.state" || category == "zorvi.app"))
        g_lines->append(message);
}

// Captures the observer's and the navigation trace's lines while alive.
class LineCapture
{
public:
    LineCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zorvi.state.debug=true\nzorvi.app.info=true"));
        g_lines = &lines;
        _previous = qInstallMessageHandler(capture);
    }
    // Undone in reverse: the old handler comes back before the list goes. The pointer is set to
    // null and not back to an earlier list, so only one capture may be alive at a time.
    ~LineCapture()
    {
        qInstallMessageHandler(_previous);
        g_lines = nullptr;
    }
    QStringList lines;

private:
    QtMessageHandler _previous;
};

// Returns the first AppText below root, at whatever depth, whose displayed text equals shown
// exactly, or null. isVisibleTo leaves out texts that are hidden themselves or through a parent,
// without requiring the window itself to be on the screen.
AppText *textShowing(const QWidget *root, const QString &shown)
{
    for (AppText *text : root->findChildren<AppText *>()) {
        if (text->displayedText() == shown && text->isVisibleTo(root->window()))
            return text;
    }
    return nullptr;
}
} // namespace

class TestShellApp : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<AppMainBlocProvider> app;

    // The language is stored before the window is built, because it is read while starting; an
    // empty string leaves the key unset, as on a first start. The returned window stays owned by
    // app. Pending events are processed once before a test looks at the result.
    AppMainBlocProvider *start(const QString &storedLanguage = QStringLiteral("en"))
    {
        if (!storedLanguage.isEmpty())
            fx->store.saveData(QStringLiteral("language"), storedLanguage);
        app = std::make_unique<AppMainBlocProvider>(fx->session);
        app->resize(1100, 600);
        app->show();
        QCoreApplication::processEvents();
        return app.get();
    }
    Navigator *navigator() const { return app->pos()->navigator(); }

private Q_SLOTS:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        // The window uses the fixture's session and so goes first. The observer is a local of
        // startUp, so its pointer is cleared before the next test creates cubits.
        app.reset();
        BlocObserver::install(nullptr);
        fx.reset();
    }

    void startUp()
    {
        BlocObserver observer;
        LineCapture capture;
        // Observer and capture are in place before start(); otherwise the onCreate lines of the
        // first four cubits would be missed.
        BlocObserver::install(&observer);
        start(QString());

        // The four holders the root reads exist from the first frame, in the providers' order.
        QStringList created = capture.lines.filter(QStringLiteral("onCreate -- "));
        QCOMPARE(created, (QStringList{"onCreate -- NetworkCubit", "onCreate -- ThemeCubit", "onCreate -- LoginCubit",
                                       "onCreate -- LanguageCubit"}));
        // PrintersCubit comes into being when first used.
        QVERIFY(BlocProvider::of<PrintersCubit>(app->pos()));
        QCOMPARE(capture.lines.filter(QStringLiteral("onCreate -- ")).last(), QStringLiteral("onCreate -- PrintersCubit"));

        // First start: "Dark Theme" is stored, the language is not.
        QCOMPARE(fx->store.getData("app_theme").toString(), QStringLiteral("Dark Theme"));
        QVERIFY(!fx->store.getData("language").isValid());
        QCOMPARE(AppTheme::current().name, QStringLiteral("Dark Theme"));

        QCOMPARE(app->windowTitle(), QStringLiteral("Zorvi POS"));
        QCOMPARE(navigator()->routeNames(), QStringList{"/"});
        QVERIFY(qobject_cast<SplashScreen *>(navigator()->currentPage()));
        QVERIFY(capture.lines.contains(QStringLiteral("navigating to splash")));

        // Closed by hand while the capture still listens, so that the onClose lines can be read;
        // cleanup then finds app already empty.
        app.reset();
        QVERIFY(capture.lines.contains(QStringLiteral("onClose -- NetworkCubit")));
        QVERIFY(capture.lines.contains(QStringLiteral("onClose -- PrintersCubit")));
    }

    void routeChanges()
    {
        start();
        QWidget *splash = navigator()->currentPage();
        pushNameReplacement(splash, QStringLiteral("/LoginScreen"));
        QCOMPARE(navigator()->routeNames(), QStringList{"/LoginScreen"});
        QVERIFY(qobject_cast<LoginScreen *>(navigator()->currentPage()));

        // Offline page as a route: "tryAgain" returns to the screen below.
        pushName(navigator()->currentPage());
        QCOMPARE(navigator()->routeNames(), (QStringList{"/LoginScreen", "/networkError"}));
        auto *offline = qobject_cast<NetworkErrorScreen *>(navigator()->currentPage());
        QVERIFY(offline && offline->shownAsRoute());
        QVERIFY(textShowing(offline, QStringLiteral("No internet connection")));
        offline->tryAgain();
        QCOMPARE(navigator()->routeNames(), QStringList{"/LoginScreen"});

        // As a plain page: "tryAgain" leaves only the sign-in screen.
        auto *page = new NetworkErrorScreen(false);
        pushPage(navigator()->currentPage(), page);
        QCOMPARE(navigator()->currentPage(), page);
        page->tryAgain();
        // Sign-in is reached here through an unnamed route, so the list holds one empty string and
        // not "/LoginScreen".
        QCOMPARE(navigator()->routeNames(), QStringList{""});
        QVERIFY(qobject_cast<LoginScreen *>(navigator()->currentPage()));

        // Arguments are ignored; the named way to sign-in clears the stack too.
        navigator()->pushNamed(QStringLiteral("/LoginScreen"), QVariant(42));
        QVERIFY(qobject_cast<LoginScreen *>(navigator()->currentPage()));
        popAllAndPushName(navigator()->currentPage());
        QCOMPARE(navigator()->routeNames(), QStringList{"/LoginScreen"});
        QVERIFY(qobject_cast<LoginScreen *>(navigator()->currentPage()));
    }

    // A screen whose route was closed may still have something running until
    // it is deleted (the splash's timer, late under load): it moves nothing,
    // so the sign-in screen in use is not replaced by a second one.
    void aClosedScreenNavigatesNoMore()
    {
        start();
        auto *splash = qobject_cast<SplashScreen *>(navigator()->currentPage());
        QVERIFY(splash);
        navigator()->pushReplacementNamed(QStringLiteral("/LoginScreen"));
        // The pointer is kept because a second sign-in screen would have the same route name; only
        // comparing the widgets tells them apart.
        QWidget *signIn = navigator()->currentPage();
        splash->timer()->start(0);
        // processEvents() does not carry out a deleteLater() requested at this same loop level, so
        // splash remains a valid pointer for the calls below.
        QCoreApplication::processEvents(); // the timer fires; the splash awaits deletion
        QCOMPARE(navigator()->currentPage(), signIn);
        pushNameReplacement(splash, QStringLiteral("/HomeScreen"));
        popAllAndPushName(splash);
        pushName(splash);
        pushPage(splash, new QWidget);
        // A second route is needed for the next check: the last route is never closed, so with
        // sign-in alone on the stack pop(splash) would change nothing even if it were obeyed.
        navigator()->pushNamed(QStringLiteral("/networkError"));
        pop(splash); // would close the top route
        QCOMPARE(navigator()->routeNames(), (QStringList{"/LoginScreen", "/networkError"}));
        pop();
        QCOMPARE(navigator()->currentPage(), signIn);
    }

    void errorPage_data()
    {
        QTest::addColumn<QString>("name");
        // Names are matched character by character: each of these is close to a known route, or
        // blank, and still leads to the error page.
        QTest::newRow("letter case") << "/loginscreen";
        QTest::newRow("trailing slash") << "/HomeScreen/";
        QTest::newRow("empty") << "";
        QTest::newRow("query") << "/HomeScreen?x=1";
        QTest::newRow("blank") << " /";
    }
    void errorPage()
    {
        QFETCH(QString, name);
        start();
        // Begun after start(), so that the splash screen's own "navigating" line is not in the
        // list when the test expects none.
        LineCapture capture;
        navigator()->pushNamed(name);
        auto *page = qobject_cast<ErrorPage *>(navigator()->currentPage());
        QVERIFY(page);
        QVERIFY(textShowing(page, QStringLiteral("Error")));
        QVERIFY(textShowing(page, QStringLiteral("No Route Found")));
        QVERIFY(capture.lines.filter(QStringLiteral("navigating")).isEmpty());
        // The error page keeps the name that was asked for, even an empty one: that row ends with
        // "/" and "" on the stack.
        QCOMPARE(navigator()->routeNames(), (QStringList{"/", name}));
    }

    void popClosesOnlyWhatLiesAbove()
    {
        start();
        pushNameReplacement(navigator()->currentPage(), QStringLiteral("/LoginScreen"));
        QWidget *home = navigator()->currentPage();
        auto *dialog = new QWidget;
        navigator()->push(std::make_unique<Route>(RouteSettings{}, [dialog] { return dialog; }, Route::Kind::Popup));
        QCOMPARE(navigator()->routeCount(), 2);
        QVERIFY(dialog->isVisible());
        QCOMPARE(navigator()->currentPage(), home); // the page stays under the pop-up

        // A page's context with a dialog above it closes the dialog, one route per call.
        pop(home);
        QCOMPARE(navigator()->routeCount(), 1);
        // The page's own context while it is on top: nothing happens.
        pop(home);
        QCOMPARE(navigator()->routeCount(), 1);

        // Without a context the top route closes; the last one never does.
        pushName(home);
        // pushName has put "/networkError" on top, so this call takes the stack from two routes to
        // one and the next call finds only the last.
        pop();
        QCOMPARE(navigator()->routeNames(), QStringList{"/LoginScreen"});
        pop();
        QCOMPARE(navigator()->routeNames(), QStringList{"/LoginScreen"});
    }

    void arabicSwitchesTheWholeWindowRightToLeft()
    {
        start(QStringLiteral("en"));
        pushNameReplacement(navigator()->currentPage(), QStringLiteral("/LoginScreen"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        // The pointer is kept across both switches: the same AppText has to show the new text and
        // direction, which a rebuilt screen would not prove.
        AppText *greeting = textShowing(app.get(), QStringLiteral("Welcome back"));
        QVERIFY(greeting);
        QVERIFY(textShowing(app.get(), QStringLiteral("English")));

        BlocProvider::of<LanguageCubit>(app->pos())->changeLanguage();
        QCOMPARE(fx->session.language, QStringLiteral("ar"));
        QCOMPARE(fx->store.getData("language").toString(), QStringLiteral("ar"));
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(greeting->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(greeting->displayedText(), QStringLiteral("مرحبًا بعودتك"));
        QVERIFY(textShowing(app.get(), QStringLiteral("العربية")));
        // The same screen, drawn again: no route changed.
        QCOMPARE(navigator()->routeNames(), QStringList{"/LoginScreen"});

        BlocProvider::of<LanguageCubit>(app->pos())->changeLanguage();
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(greeting->displayedText(), QStringLiteral("Welcome back"));
    }

    void unsupportedLanguageFallsBackToEnglish()
    {
        start(QStringLiteral("fr"));
        // Only Arabic and English are languages of the program (and of the "lang" header).
        QCOMPARE(fx->session.language, QStringLiteral("en"));
        QCOMPARE(app->pos()->appLanguage(), QStringLiteral("en"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(AppLocalizations::of()->translate("tryAgain"), QStringLiteral("Try again"));
        // The change starts from the fallback and not from the stored "fr": "en" becomes "ar",
        // hence right to left.
        BlocProvider::of<LanguageCubit>(app->pos())->changeLanguage();
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
    }

    void themeToggleRedraws()
    {
        start();
        pushNameReplacement(navigator()->currentPage(), QStringLiteral("/LoginScreen"));
        AppText *greeting = textShowing(app.get(), QStringLiteral("Welcome back"));
        QVERIFY(greeting);
        QCOMPARE(greeting->textColor(), AppColors::textColor());
        // No theme is stored beforehand, so the test begins in "Dark Theme" with primaryColorOne
        // behind the text; after the toggle the window is white and primaryColorOne is expected of
        // the text.
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppColors::primaryColorOne());

        BlocProvider::of<ThemeCubit>(app->pos())->toggleTheme();
        QCOMPARE(fx->session.themeName, QStringLiteral("Light Theme"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppColors::white());
        QCOMPARE(greeting->textColor(), AppColors::primaryColorOne());
        QCOMPARE(fx->store.getData("app_theme").toString(), QStringLiteral("Light Theme"));
    }

    void resizeRescales()
    {
        start();
        pushNameReplacement(navigator()->currentPage(), QStringLiteral("/LoginScreen"));
        AppText *greeting = textShowing(app.get(), QStringLiteral("Welcome back"));
        QVERIFY(greeting);
        QCOMPARE(ScreenUtil::windowSize(), QSizeF(1100, 600));
        const int before = greeting->textFont().pixelSize();
        // The size is 15 times the window's width over 760, rounded: 1100 gives 21.71 and so 22
        // pixels. The height does not enter.
        QCOMPARE(before, qRound(15 * 1100 / 760.0));

        // The drawn text follows once the window has been drawn again.
        auto *line = greeting->findChild<AppTextLine *>();
        QCOMPARE(line->font().pixelSize(), before);
        app->resize(1900, 1000);
        QTRY_COMPARE(ScreenUtil::windowSize(), QSizeF(1900, 1000));
        // 1900 gives exactly 37.5, which qRound takes up to 38. This check and the one before it
        // wait, because the resize and the redraw may need further turns of the event loop.
        QTRY_COMPARE(line->font().pixelSize(), qRound(15 * 1900 / 760.0));
    }
};

// One QApplication serves the whole run, so a direction, theme or translation set by one test is
// still in force when the next begins; ShellFixture's constructor puts them back.
QTEST_MAIN(TestShellApp)
#include "tst_shell_app.moc"
