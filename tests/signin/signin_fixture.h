#pragma once

#include <QTest>

#include <QApplication>
#include <QLineEdit>
#include <memory>

#include "app/app_main_bloc_provider.h"
#include "app/pos.h"
#include "core/utils/feedback_bridge.h"
#include "core/cubit/network/network_cubit.h"
#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/session/session.h"
#include "core/network/my_connectivity.h"
#include "store_fixture.h"
#include "test_support.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/core_hooks.h"
#include "ui/helper/navigator.h"
#include "ui/helper/screen_util.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_fonts.h"
#include "ui/resources/app_theme.h"

// The TLS back office, a fresh local store, no token, a session of the
// test's own over that store (in English), and what the cashier was shown
// (kind, text) recorded.
// startApp() builds the main window's root on a given route, online.
class SignInFixture : public StoreFixture
{
public:
    static inline const QString demoEmail = QStringLiteral("cashier@zorvi.test");
    static inline const QString demoPassword = QStringLiteral("demo-pass-123");
    static inline const QString traineeEmail = QStringLiteral("trainee@zorvi.test");
    static inline const QString traineePassword = QStringLiteral("trainee-pass-456");

    // realtimePort: the back office's realtime server too (0: any free port).
    explicit SignInFixture(int realtimePort = -1) : bo(realtimePort)
    {
        store.init();
        await(auth.removeToken());
        // Also the process's while it lives: the end-to-end walks still read
        // that one.
        Session::install(&session);
        startRestClient(session, auth.tokens());
        AppFonts::load();
        freshProcess();
        ScreenUtil::setWindowSize(QSizeF(ScreenUtil::designWidth, ScreenUtil::designHeight));
        Feedback::setObserver([this](const QString &kind, const QString &text) { shown.append({kind, text}); });
        CoreHooks::install(session);
    }
    ~SignInFixture()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Feedback::setObserver({});
        CoreHooks::uninstall(session);
        store.close();
    }

    BackOffice &server() { return bo.backOffice(); }

    // What the program holds in memory as a new process starts: nothing of
    // an earlier run (the store and the credential store are on disk).
    void freshProcess()
    {
        session.language = QStringLiteral("en");
        session.themeName.clear();
        session.sameSite = false;
        session.user.reset();
        session.setInit(std::nullopt);
        AppTheme::setCurrent(darkTheme());
    }
    // The program ends as its process would: the window closes, the store
    // is closed, nothing it held in memory is left for the next start.
    void endProgram()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store.close();
        freshProcess();
        QVERIFY(store.init());
    }

    AppMainBlocProvider *startApp(const QString &route = QStringLiteral("/LoginScreen"), const QString &language = "en",
                                  QSize size = QSize(1100, 600))
    {
        store.saveData(QStringLiteral("language"), language);
        app = std::make_unique<AppMainBlocProvider>(session);
        app->resize(size);
        app->show();
        // A desktop's window manager gives a newly opened window the keyboard;
        // Xvfb has none, so the window is activated as it would be.
        app->activateWindow();
        (void)QTest::qWaitForWindowActive(app.get(), 5000);
        QCoreApplication::processEvents();
        if (!route.isEmpty() && route != QLatin1String("/"))
            navigator()->pushReplacementNamed(route);
        setOnline(true);
        QCoreApplication::processEvents();
        return app.get();
    }
    Navigator *navigator() const { return app->pos()->navigator(); }
    QStringList routes() const { return navigator()->routeNames(); }
    void setOnline(bool online)
    {
        connectivity().handleChange(online ? MyConnectivity::Kind::Ethernet : MyConnectivity::Kind::None);
        BlocProvider::of<NetworkCubit>(navigator())
            ->onConnectivityEvent(online ? QStringLiteral("ethernet") : QStringLiteral("none"), online);
    }

    // Texts shown of one kind ("toast", "loginFailBar", "errorDialog", "warningDialog", "sound").
    QStringList shownOf(const QString &kind) const
    {
        QStringList out;
        for (const auto &s : shown)
            if (s.first == kind)
                out << s.second;
        return out;
    }

    // A second store site with a user of its own (site 20).
    void addOtherSiteUser()
    {
        server().data("users").push_back(Json{{"id", 3}, {"email", "other@zorvi.test"}, {"password", "other-pass-789"},
                                              {"site_id", 20}, {"store_id", 9}, {"en_name", "Other Cashier"},
                                              {"shift_id", 55}, {"status_shift", 1}});
    }

    BackOfficeFixture bo;
    AuthRepository auth;
    std::unique_ptr<AppMainBlocProvider> app;
    QList<QPair<QString, QString>> shown;
};
