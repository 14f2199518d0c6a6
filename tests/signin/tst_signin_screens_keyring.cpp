/*
 * Drives the real screens offscreen, from the splash through sign-in and the open-shift dialog to
 * the home route. SignInFixture holds the window, the session, the credentials and the back
 * office, and it records the feedback that was shown. Tests type and tap as a cashier would, then
 * compare the route stack, the recorded feedback and the requests on the server. Signals, replies
 * and timers arrive through the event loop, so results that depend on them are polled with the
 * QTRY macros. The window can be dropped and started again on the same fixture, which is how a
 * restart of the program is played.
 */
#include <QApplication>
#include "core/session/session.h"
#include <QLayout>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/cubit/auth/login/login_cubit.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/storage_keys.h"
#include "core/repository/user_repository.h"
#include "signin_fixture.h"
#include "ui/screens/auth/login/image_slider.h"
#include "ui/screens/auth/login/login_screen.h"
#include "ui/screens/auth/login/widgets/language.h"
#include "ui/screens/auth/login/widgets/login_button.h"
#include "ui/screens/auth/login/widgets/login_field.h"
#include "ui/screens/auth/login/widgets/login_form_field.h"
#include "ui/screens/home/app_bar/my_app_bar.h"
#include "ui/screens/home/app_bar/profile_popup.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/open_shift/open_shift.h"
#include "ui/screens/splash_screen/splash_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/alert_dialog.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_message.h"

// The splash, the sign-in screen and the open-shift dialog as the cashier
// uses them (offscreen), against the TLS back office; and the whole road
// from the splash to the home route.
class TestSignInScreens : public QObject
{
    Q_OBJECT

    // The shift's totals as stored (none until the open shift's totals arrive).
    std::optional<double> cachedOpenCash() const
    {
        const auto sales = ShiftsRepository(fx->session).getCachedSales();
        // An unset value stands for totals that have not arrived, so QTRY_COMPARE can poll this
        // without dereferencing a missing record.
        return sales ? std::optional<double>(sales->openCash.toDouble()) : std::nullopt;
    }
    // Owns the whole environment of a case. Resetting fx->app alone ends just the window and
    // leaves the store, the session and the server in place.
    std::unique_ptr<SignInFixture> fx;

    // Searches below the navigator at the time of the call and gives null when there is no such
    // widget. Routes are replaced during the tests, so a pointer kept from an earlier screen may
    // be dangling.
    template <typename T>
    T *find() const
    {
        return fx->navigator()->findChild<T *>();
    }
    // Collects the first argument of each recorded signal, which is the state's name for
    // Cubit::stateChanged.
    static QStringList statesSeen(const QSignalSpy &spy)
    {
        QStringList out;
        for (const auto &args : spy)
            out << args.at(0).toString();
        return out;
    }
    // Needs the sign-in screen to be present, since the result of the search is dereferenced at
    // once; dialog() below may return null and can be tested for it.
    LoginFields *fields() const { return find<LoginScreen>()->fields(); }
    OpenShiftDialog *dialog() const { return find<OpenShiftDialog>(); }
    LoginCubit *cubit() const { return BlocProvider::of<LoginCubit>(fx->navigator()); }

    // Sends real key events instead of setText, so the field's input filter and its handlers for
    // edited text take part.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Signs the demo cashier in and leaves the window on the home route.
    void signInDemo()
    {
        // Signs in through the cubit without the form. The demo cashier already has an open shift,
        // so the login does not stop to wait for the open-shift dialog as the trainee's does.
        QVERIFY(await(cubit()->login(fx->navigator()->currentPage(),
                                     LoginDTO{SignInFixture::demoEmail, SignInFixture::demoPassword})));
        fx->navigator()->pushReplacementNamed("/HomeScreen");
        // Forgets the feedback of the sign-in, so later checks on toasts start from an empty list.
        fx->shown.clear();
    }
    void saveShot(const QString &name)
    {
        // Pictures are written only when this variable names a directory; otherwise the call does
        // nothing and the test still checks its other conditions.
        const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QVERIFY(fx->app->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<SignInFixture>(); }
    void cleanup() { fx.reset(); }

    void splashOpensSignInOnAFirstRun()
    {
        fx->startApp("/");
        auto *splash = find<SplashScreen>();
        QVERIFY(splash);
        // The configured delay is checked first; starting the timer again with 0 then skips the
        // wait without changing what happens at its end.
        QCOMPARE(splash->timer()->interval(), SplashScreen::splashMs);
        QVERIFY(splash->timer()->isActive());
        QCOMPARE(fx->shownOf("sound"), QStringList{"audio/starting.wav"});
        splash->timer()->start(0);
        QTRY_COMPARE(fx->routes(), QStringList{"/LoginScreen"});
        // The splash is gone: closing the top route cannot return to it.
        QVERIFY(!fx->navigator()->pop());
    }

    void splashGoesHomeWhileSignedIn()
    {
        fx->startApp();
        signInDemo();
        // The window goes and the user in memory is cleared before the new start, so the user
        // checked below can only have come from the store.
        fx->app.reset();
        fx->session.user.reset();
        fx->startApp("/");
        QCOMPARE(fx->session.user->user->email, SignInFixture::demoEmail); // restored from the store
        find<SplashScreen>()->timer()->start(0);
        QTRY_COMPARE(fx->routes(), QStringList{"/HomeScreen"});
        // The demo cashier's shift is known after the restart, so the home screen has no reason to
        // ask for one.
        QVERIFY(!isOpenShiftShowing());

        // Sign-out from home: an empty sign-in form, and the next start opens
        // the sign-in screen.
        find<HomeScreen>()->appBar()->profileMenu()->logout();
        AppAlertDialog *question = nullptr;
        // Logout asks first, and the question may take a turn of the event loop to appear; the
        // sign-in screen follows only after the confirmation.
        QTRY_VERIFY((question = fx->app->findChild<AppAlertDialog *>()) && question->isVisible());
        question->confirmButton()->tap();
        QTRY_COMPARE(fx->routes(), QStringList{"/LoginScreen"});
        QVERIFY(fields()->emailField()->edit()->text().isEmpty());
        QVERIFY(fields()->passwordField()->edit()->text().isEmpty());
        // A second restart proves that the sign-out reached the stored state as well: the splash
        // now leads to sign-in instead of home.
        fx->app.reset();
        fx->startApp("/");
        find<SplashScreen>()->timer()->start(0);
        QTRY_COMPARE(fx->routes(), QStringList{"/LoginScreen"});
    }

    void formRules()
    {
        fx->startApp();
        LoginFields *f = fields();
        AppButton *button = f->loginButton()->button();
        QVERIFY(!button->buttonColor().isValid() || button->buttonColor() != QColor());

        // A tap on the grey button still validates; only the e-mail form speaks first.
        type(f->emailField()->edit(), "cashier@localhost");
        button->tap();
        QCOMPARE(f->emailField()->errorText(), QStringLiteral("Enter a valid e-mail address"));
        // The password is empty and would fail too, but it gets no message while the e-mail is
        // still wrong.
        QCOMPARE(f->passwordField()->errorText(), QString());

        type(f->emailField()->edit(), "cashier@zorvi.test");
        QVERIFY(cubit()->validEmail());
        // Seven characters, one short of the rule; the single key sent further down makes it eight
        // and turns the field valid.
        type(f->passwordField()->edit(), "1234567");
        QVERIFY(!cubit()->validPass());
        button->tap();
        QCOMPARE(f->emailField()->errorText(), QString());
        QCOMPARE(f->passwordField()->errorText(), QStringLiteral("At least 8 characters"));
        // Neither tap may have sent anything, since the form was invalid both times.
        QVERIFY(fx->server().requestsTo("/app/login").isEmpty());
        QTest::keyClicks(f->passwordField()->edit(), "8");
        QVERIFY(cubit()->validPass());
        QCOMPARE(f->passwordField()->edit()->echoMode(), QLineEdit::Password);

        // Offline: the network-error route, nothing sent.
        fx->setOnline(false);
        button->tap();
        // The error route lies on top of the sign-in screen instead of replacing it, so the
        // cashier can go back to the form.
        QCOMPARE(fx->routes(), (QStringList{"/LoginScreen", "/networkError"}));
        QVERIFY(fx->server().requestsTo("/app/login").isEmpty());
    }

    void wrongPasswordStaysWithTheTypedTexts()
    {
        fx->startApp();
        type(fields()->emailField()->edit(), SignInFixture::demoEmail);
        type(fields()->passwordField()->edit(), "wrong-password");
        // The spy must be in place before the tap, as it records only what is emitted after its
        // creation.
        QSignalSpy states(cubit(), &Cubit::stateChanged);
        fields()->loginButton()->button()->tap();
        // The button shows its loading state in the same turn as the tap, before any reply can
        // arrive.
        QVERIFY(fields()->loginButton()->button()->isLoading());
        // The emptied password field reports its validity after the failure.
        QTRY_VERIFY(statesSeen(states).contains(QStringLiteral("LoginFailed")));
        QVERIFY(!fields()->loginButton()->button()->isLoading());
        QCOMPARE(fx->shownOf("loginFailBar"), QStringList{"These credentials do not match our records."});
        QCOMPARE(fx->routes(), QStringList{"/LoginScreen"});
        // The password is gone once the attempt has ended; the e-mail stays,
        // also on a new sign-in screen.
        QVERIFY(fields()->passwordField()->edit()->text().isEmpty());
        // Builds a new form, so the e-mail found in it must have been kept outside the old
        // screen's widgets.
        fx->navigator()->pushReplacementNamed("/LoginScreen");
        QCOMPARE(fields()->emailField()->edit()->text(), SignInFixture::demoEmail);
        QVERIFY(fields()->passwordField()->edit()->text().isEmpty());
    }

    // On an Arabic screen a failure is told in Arabic.
    void errorDialogIsTranslated()
    {
        fx->startApp("/LoginScreen", "ar");
        // The reply carries no message of its own, so the dialog has to use the translated
        // "login_fail" text.
        fx->server().failNext("POST", "/app/login", {.kind = BackOffice::Fault::Kind::Status, .status = 401, .body = Json::object()});
        QVERIFY(!await(cubit()->login(fx->navigator()->currentPage(),
                                      LoginDTO{SignInFixture::demoEmail, SignInFixture::demoPassword})));
        QTRY_VERIFY(fx->app->findChild<DialogMessage *>());
        const QString shown = fx->app->findChild<DialogMessage *>()->text();
        QCOMPARE(shown, LocaleEx::tr(QStringLiteral("login_fail")));
        // The comparison above would also hold in English, since tr() follows the current
        // language; finding this letter proves that the text is Arabic.
        QVERIFY(shown.contains(QChar(0x062D))); // Arabic letters
    }

    // Each switch rebuilds the row: the old flag, spacer and layout items go.
    void languageSwitchKeepsOneRow()
    {
        fx->startApp("/LoginScreen", "ar");
        Language *language = fields()->language();
        // Three switches, an odd number, end on the other language, so the row has really been
        // rebuilt and not just left alone.
        for (int i = 0; i < 3; ++i)
            language->tap();
        // Layout items and child widgets are counted separately: a widget taken out of the layout
        // but not deleted would show up only in the second count.
        QCOMPARE(language->layout()->count(), 3);
        QCOMPARE(language->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 3); // flag, spacer, label
    }

    void languageSwitchAndSlides()
    {
        fx->startApp("/LoginScreen", "ar");
        Language *language = fields()->language();
        QCOMPARE(language->flagPath(), QStringLiteral("assets/images/ksa.svg"));
        QCOMPARE(language->labelText(), QStringLiteral("العربية"));
        ImagesSlider *slider = find<LoginScreen>()->slider();
        QCOMPARE(slider->pageCount(), 7);
        // The slides belong to a language: the same first picture is looked up under "ar" here and
        // under "en" after the switch.
        QVERIFY(slider->sources().first().contains("/slider/ar/1.jpg"));
        slider->changePage(3);
        QCOMPARE(slider->currentIndex(), 3);
        language->tap();
        QCOMPARE(fx->session.language, QStringLiteral("en"));
        QCOMPARE(language->flagPath(), QStringLiteral("assets/images/uk.svg"));
        QCOMPARE(language->labelText(), QStringLiteral("English"));
        // The switch takes the longer name's width: "English" is not cut to "En…".
        QCoreApplication::processEvents();
        // The new width is settled by the layout in the event loop, so it is polled before the
        // label is measured.
        QTRY_VERIFY(language->width() >= language->sizeHint().width());
        QVERIFY(language->label()->width() >= language->label()->sizeHint().width());
        QVERIFY(slider->sources().first().contains("/slider/en/1.jpg"));
        QCOMPARE(slider->currentIndex(), 3); // the page shown stays
        // Seven pages have the indexes 0 to 6, so 7 is one past the end and returns to 0.
        slider->changePage(7);               // wraps to the first
        QCOMPARE(slider->currentIndex(), 0);
        QCOMPARE(slider->autoPlay()->interval(), 4000);
    }

    void openShiftDialogRules()
    {
        fx->startApp();
        signInDemo();
        // Clears the shift in the session alone. On the back office shift 31 stays open, which is
        // what makes the opening fail later in this test.
        fx->session.user->user->shiftId.reset();
        // The future stays unfinished while the dialog is showing and ends when it goes; both are
        // checked below.
        QFuture<void> shown = openShift(fx->session, fx->navigator()->currentPage(), true);
        QVERIFY(dialog());
        // A second call while it shows: nothing, at once.
        QVERIFY(openShift(fx->session, fx->navigator()->currentPage(), true).isFinished());
        QCOMPARE(fx->navigator()->findChildren<OpenShiftDialog *>().size(), 1);

        fx->setOnline(false);
        dialog()->confirmButton()->tap();
        // The field is still empty at this point, yet the network message comes alone: the online
        // test runs before the amount is looked at.
        QCOMPARE(fx->shownOf("toast"), QStringList{"networkError"}); // the online test comes first
        fx->setOnline(true);
        dialog()->confirmButton()->tap();
        QCOMPARE(fx->shownOf("toast").last(), QStringLiteral("open_box_empty"));

        QLineEdit *amount = dialog()->amountField();
        type(amount, "a1b2.5x");
        // The filter drops the letters as they are typed and keeps digits and the point, so
        // "a1b2.5x" leaves 12.5.
        QCOMPARE(amount->text(), QStringLiteral("12.5"));
        const int toastsBefore = fx->shownOf("toast").size();
        // These consist of characters the filter lets through but do not form a number, so the
        // filter alone cannot keep them out.
        for (const char *bad : {"-", ".", "1.2.3"}) {
            type(amount, bad);
            dialog()->confirmButton()->tap();
        }
        QCOMPARE(fx->shownOf("toast").size(), toastsBefore); // no message, the dialog stays
        type(amount, "-3");
        dialog()->confirmButton()->tap();
        // -3 is a readable number, so unlike the three texts above it gets its own message; still
        // nothing is sent.
        QCOMPARE(fx->shownOf("toast").last(), QStringLiteral("open_box_negative"));
        QVERIFY(fx->server().requestsTo("/app/shift").isEmpty());

        // Not dismissible: the back key leaves it.
        QTest::keyClick(dialog(), Qt::Key_Escape);
        QVERIFY(isOpenShiftShowing());
        QVERIFY(!shown.isFinished());

        // The demo cashier's shift 31 is open on the back office: refused, the dialog stays.
        type(amount, "+7");
        dialog()->confirmButton()->tap();
        dialog()->confirmButton()->tap(); // a second press while the first waits
        QCOMPARE(fx->shownOf("toast").last(), QStringLiteral("openingShift"));
        // Waits for the first request to end; its refusal then becomes the last toast, after the
        // one for the second press.
        QTRY_VERIFY(!ShiftsRepository(fx->session).isOpeningShift());
        QCOMPARE(fx->server().requestsTo("/app/shift").size(), 1);
        QCOMPARE(fx->shownOf("toast").last(), QStringLiteral("You already have an open shift."));
        QVERIFY(isOpenShiftShowing());

        // Cancel signs out.
        dialog()->cancelButton()->tap();
        // Sign-out removes the home route together with the dialog, and only then does the future
        // returned by openShift finish.
        QTRY_COMPARE(fx->routes(), QStringList{"/LoginScreen"});
        QTRY_VERIFY(shown.isFinished());
        QVERIFY(!isOpenShiftShowing());
        QVERIFY(!fx->auth.getToken());
        // The stored user has to go along with the token, otherwise the next start would still
        // find somebody to restore.
        QVERIFY(!UserRepository(fx->session.store()).getUser());
    }

    void successfulOpenClosesItsOwnDialog()
    {
        fx->startApp();
        signInDemo();
        // Both sides must forget the shift: the server so that it accepts a new one, and the
        // session below so that the dialog has a reason to open.
        fx->server().data("users")[0]["shift_id"] = nullptr; // the cashier's shift was closed elsewhere
        fx->session.user->user->shiftId.reset();
        QFuture<void> shown = openShift(fx->session, fx->navigator()->currentPage(), true);
        // Kept from before the other pop-up is pushed, so the input goes to this dialog even
        // though it is no longer on top.
        OpenShiftDialog *own = dialog();
        // Another pop-up comes over it (a version notice, say).
        fx->navigator()->push(std::make_unique<Route>(RouteSettings{"other", {}}, [] { return new QWidget; },
                                                      Route::Kind::Popup));
        type(own->amountField(), "250");
        own->confirmButton()->tap();
        QTRY_VERIFY(shown.isFinished());
        // The dialog's own route is taken out from below the other one. Closing whatever is on top
        // would have removed "other" and left the dialog.
        QCOMPARE(fx->routes(), (QStringList{"/HomeScreen", "other"}));
        QVERIFY(fx->session.user->user->shiftId);
        QTRY_COMPARE(cachedOpenCash(), std::optional<double>(250.0)); // stored after the dialog closes
    }

    void signInWithoutShiftWaitsForTheDialog()
    {
        fx->startApp();
        type(fields()->emailField()->edit(), SignInFixture::traineeEmail);
        type(fields()->passwordField()->edit(), SignInFixture::traineePassword);
        // The trainee has no open shift, so the login succeeds on the server but is held back
        // until one is opened.
        fields()->loginButton()->button()->tap();
        QTRY_VERIFY(dialog());
        QVERIFY(!dialog()->cancelButton()); // from sign-in: no way but opening a shift
        // The sign-in counts as unfinished while the dialog waits: the state is still loading, and
        // the first run is not marked as ended.
        QCOMPARE(cubit()->state(), QStringLiteral("LoginLoading"));
        QVERIFY(fx->shownOf("toast").isEmpty()); // the success notice comes after the shift
        QVERIFY(AuthRepository::isFirstTime(fx->session.store()));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void screenshots()
    {
        QFETCH(QString, language);
        fx->startApp("/LoginScreen", language);
        type(fields()->emailField()->edit(), "cashier@localhost");
        // The address lacks a dot in its domain, so the tap puts the error message into the
        // picture.
        fields()->loginButton()->button()->tap();
        // Gives the window time to lay out and paint before it is grabbed.
        QTest::qWait(50);
        saveShot("signin-" + language);
        type(fields()->emailField()->edit(), SignInFixture::traineeEmail);
        type(fields()->passwordField()->edit(), SignInFixture::traineePassword);
        fields()->loginButton()->button()->tap();
        QTRY_VERIFY(dialog());
        QTest::keyClicks(dialog()->amountField(), "150");
        QTest::qWait(50);
        saveShot("open-shift-" + language);
        // The layout must be mirrored for Arabic, which is the one thing this test checks without
        // a picture.
        QCOMPARE(fx->app->layoutDirection(), language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void roadFromSplashToHome()
    {
        fx->startApp("/");
        find<SplashScreen>()->timer()->start(0);
        QTRY_COMPARE(fx->routes(), QStringList{"/LoginScreen"});
        // The window has the keyboard, as a desktop gives it to a new window.
        QApplication::setActiveWindow(fx->app->window());
        QVERIFY(QTest::qWaitForWindowActive(fx->app->window()));
        // Setting the focus works only once the window is active, hence the wait above; the Return
        // keys below depend on the focused field.
        fields()->emailField()->edit()->setFocus();
        QTRY_VERIFY(fields()->emailField()->edit()->hasFocus());
        QTest::keyClicks(fields()->emailField()->edit(), SignInFixture::traineeEmail);
        QTest::keyClick(fields()->emailField()->edit(), Qt::Key_Return); // on to the password
        QTRY_VERIFY(fields()->passwordField()->edit()->hasFocus());
        QTest::keyClicks(fields()->passwordField()->edit(), SignInFixture::traineePassword);
        // Placed before the last Return, which sends the form, so that the states of this login
        // are recorded from the start.
        QSignalSpy states(cubit(), &Cubit::stateChanged);
        QTest::keyClick(fields()->passwordField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(dialog());
        QTest::keyClicks(dialog()->amountField(), "150x.5");
        // The letter is dropped and the rest kept, which gives 150.5, the value expected in the
        // stored totals at the end.
        QCOMPARE(dialog()->amountField()->text(), QStringLiteral("150.5"));
        // Return in the amount field confirms the dialog, so the whole road can be walked from the
        // keyboard.
        QTest::keyClick(dialog()->amountField(), Qt::Key_Return);
        QTRY_COMPARE(fx->routes(), QStringList{"/HomeScreen"});
        QVERIFY(statesSeen(states).contains(QStringLiteral("LoginSuccess")));
        // The order matters: the login reports its success only after the shift has been opened.
        QCOMPARE(fx->shownOf("toast"), (QStringList{"The shift has been opened.", "login_success"}));
        QVERIFY(!isOpenShiftShowing());
        QVERIFY(!AuthRepository::isFirstTime(fx->session.store()));
        const qint64 shiftId = *fx->session.user->user->shiftId;
        QCOMPARE(UserRepository(fx->session.store()).getUser()->user->shiftId, shiftId);
        // The same id must be found in the session, in the stored user and in the trainee's record
        // on the back office.
        QCOMPARE(fx->server().data("users")[1]["shift_id"].get<qint64>(), shiftId);
        QTRY_COMPARE(cachedOpenCash(), std::optional<double>(150.5)); // stored after the dialog closes
        QTest::qWait(50); // the home screen's own check finds the shift
        QVERIFY(!isOpenShiftShowing());
    }
};

QTEST_MAIN(TestSignInScreens)
#include "tst_signin_screens_keyring.moc"
