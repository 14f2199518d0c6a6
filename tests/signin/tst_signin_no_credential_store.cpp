#include <QTest>

#include "core/cubit/auth/login/login_cubit.h"
#include "signin_fixture.h"
#include "ui/screens/splash_screen/splash_screen.h"
#include "core/session/session.h"

// No credential store can be reached here (no D-Bus session): the token is
// kept for this run only, so the next start must ask for sign-in again.
class TestSignInNoCredentialStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<SignInFixture> fx;

    LoginCubit *cubit() { return BlocProvider::of<LoginCubit>(fx->navigator()); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<SignInFixture>();
        fx->startApp();
    }
    void cleanup() { fx.reset(); }

    void tokenThatIsNotKeptDoesNotEndTheFirstRun()
    {
        QVERIFY(await(cubit()->login(fx->navigator()->currentPage(),
                                     LoginDTO{SignInFixture::demoEmail, SignInFixture::demoPassword})));
        QVERIFY(fx->auth.getToken());        // this run goes on signed in
        QVERIFY(!fx->auth.isTokenStored());  // but nothing keeps the token
        QVERIFY(AuthRepository::isFirstTime(fx->session.store()));
    }

    // A first run already ended, but the token did not survive: the splash
    // opens the sign-in screen instead of a home that calls "Bearer null".
    void startWithoutTokenAsksForSignIn()
    {
        AuthRepository::setFirstTime(fx->session.store(), false);
        await(fx->auth.removeToken());
        fx->app.reset();
        fx->startApp("/");
        auto *splash = fx->app->findChild<SplashScreen *>();
        QVERIFY(splash);
        splash->timer()->start(0);
        QTRY_COMPARE(fx->routes(), QStringList{"/LoginScreen"});
    }
};

QTEST_MAIN(TestSignInNoCredentialStore)
#include "tst_signin_no_credential_store.moc"
