/*
 * Drives the change-password screen as a user would, with typed keys and taps on the save button,
 * against a back office that the fixture starts for each test. Typed texts go through the form's
 * own checks, then through the cubit to the back office, and come back as cubit states, notices
 * and the returnToSales signal. The observer and connections made in init() record these in shared
 * members, which the tests compare after save() has returned. Only refusals() skips the screen and
 * feeds replies straight to the cubit's reader.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "../repository/repository_fixture.h"
#include "core/cubit/auth/change_pass/change_pass_cubit.h"
#include "core/utils/feedback_bridge.h"
#include "core/utils/app_localizations.h"
#include "ui/screens/auth/change_password.h"
#include "ui/screens/home/drawer_screens/widgets/password.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/form_field.h"
#include "widgets2_fixture.h"

namespace {
const QString path = QStringLiteral("/api/update-password");
const QString min8 = QStringLiteral("At least 8 characters");
const QString mismatch = QStringLiteral("The passwords do not match");
} // namespace

class TestChangePassword : public QObject
{
    Q_OBJECT
    std::unique_ptr<ShellFixture> shell;
    RepositoryFixture bo;
    std::unique_ptr<ChangePassword> screen;
    // Pairs of kind and text, in the order they came; the kind tells a "toast" from an
    // "errorDialog".
    QList<QPair<QString, QString>> shown; // what the cashier was shown
    QStringList states;
    int returns = 0;

    // Types real key events, so the fields react as they do to a user. Old content is selected and
    // deleted first; an empty text types nothing and so leaves the field empty.
    void fill(const QString &oldText, const QString &newText, const QString &confText)
    {
        const QList<QPair<Password *, QString>> fields{
            {screen->oldPassword(), oldText}, {screen->newPassword(), newText}, {screen->confPassword(), confText}};
        for (const auto &[field, text] : fields) {
            QLineEdit *edit = field->field()->lineEdit();
            edit->selectAll();
            edit->del();
            QTest::keyClicks(edit, text);
        }
    }
    // Always in the order old, new, confirmation, which the expected lists of validation_data()
    // follow. An empty string means that the field shows no error.
    QStringList errors() const
    {
        return {screen->oldPassword()->field()->errorText(), screen->newPassword()->field()->errorText(),
                screen->confPassword()->field()->errorText()};
    }
    // True only if the screen asked to return to sales. False covers a form stopped by its checks,
    // a refused or failed change, and no answer within 20 seconds, so callers look at states or
    // errors() to tell these apart.
    bool save()
    {
        QSignalSpy back(screen.get(), &ChangePassword::returnToSales);
        screen->frame()->saveButton()->tap();
        screen->frame()->saveButton()->tap(); // a second tap while sending starts nothing
        // A form that fails its checks never enters this state, so there is nothing to wait for.
        if (screen->cubit()->state() == "ChangeLoading") {
            if (!QTest::qWaitFor([&] { return screen->cubit()->state() != "ChangeLoading"; }, 20000))
                return false;
            // One more turn of the event loop, so that work queued behind the state change is done
            // before the spy is read.
            QTest::qWait(1);
        }
        return !back.isEmpty();
    }

private Q_SLOTS:
    // Runs before every test and every data row. The back office must be started before the screen
    // is built on its session, and English set before any text is compared.
    void init()
    {
        shell = std::make_unique<ShellFixture>();
        bo.start();
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en")));
        Feedback::setObserver([this](const QString &kind, const QString &text) { shown << qMakePair(kind, text); });
        screen = std::make_unique<ChangePassword>(bo.session.api());
        screen->resize(760, 420);
        connect(screen->cubit(), &Cubit::stateChanged, this, [this](const QString &s) { states << s; });
        connect(screen.get(), &ChangePassword::returnToSales, this, [this] { ++returns; });
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Drops whatever building and showing the screen recorded, so the tests can compare whole
        // lists.
        shown.clear();
        states.clear();
        returns = 0;
    }
    // The screen goes first, while the session it was built on and the observer still exist. The
    // observer captures this object, so it is removed before the next test sets its own.
    void cleanup()
    {
        screen.reset();
        Feedback::setObserver({});
        bo.stop();
        shell.reset();
    }

    void validation_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("confText");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all empty") << "" << "" << "" << QStringList{min8, min8, min8};
        // One character below the limit of 8; the two matching new texts stay without error.
        QTest::newRow("old of 7") << "1234567" << "newsecret1" << "newsecret1" << QStringList{min8, "", ""};
        QTest::newRow("confirmation differs") << "oldsecret" << "newsecret1" << "newsecret2"
                                              << QStringList{"", "", mismatch};
        QTest::newRow("letter case counts") << "oldsecret" << "NewSecret1" << "newsecret1"
                                            << QStringList{"", "", mismatch};
        // "short" is both too short (5 characters) and different from the new password: the length
        // error wins over the mismatch.
        QTest::newRow("short confirmation") << "oldsecret" << "newsecret1" << "short"
                                            << QStringList{"", "", min8};
    }
    void validation()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, confText);
        QFETCH(QStringList, expected);
        fill(oldText, newText, confText);
        QVERIFY(!save());
        QCOMPARE(errors(), expected);
        QVERIFY(states.isEmpty());                  // nothing emitted
        QVERIFY(bo->requestsTo(path).isEmpty());    // nothing sent
    }

    void acceptedChangeReturnsToSales()
    {
        // The old text is not compared with anything here: the request carries only the new
        // password and its confirmation.
        fill("oldsecret", "newsecret1", "newsecret1");
        QVERIFY(screen->oldPassword()->field()->lineEdit()->echoMode() == QLineEdit::Password);
        QVERIFY(save());
        QCOMPARE(states, (QStringList{"ChangeLoading", "ChangeSuccess"}));
        QCOMPARE(shown, (QList<QPair<QString, QString>>{{"toast", "Password updated"}}));
        const auto requests = bo->requestsTo(path);
        // Exactly one, although save() taps twice.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QStringLiteral("PUT"));
        // The old password never leaves the machine.
        QVERIFY(requests.first().json == (Json{{"password", "newsecret1"}, {"password_confirmation", "newsecret1"}}));
        QVERIFY(!requests.first().body.contains("oldsecret"));
        // The change reached the back office's stored user, not just its reply.
        QVERIFY(bo->data("users")[0]["password"] == Json("newsecret1"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("notice");
        // The status in the body decides, even under HTTP 200, and the message is passed on
        // unchanged, tags included.
        QTest::newRow("200, status 0, message") << 200 << QByteArray(R"({"status":0,"message":"<b>Too weak</b>"})")
                                                << false << "<b>Too weak</b>";
        QTest::newRow("200, status 1, message") << 200 << QByteArray(R"({"status":1,"message":"Done"})") << true
                                                << "Done";
        // Without a status in the body, HTTP 200 counts as accepted. With no message the notice is
        // a translation key, not yet a translated text.
        QTest::newRow("200, no message") << 200 << QByteArray("{}") << true << "changePasswordSucceed";
        QTest::newRow("422 without message") << 422 << QByteArray(R"({"errors":{}})") << false
                                             << "changePasswordFailed";
        QTest::newRow("200, not an object") << 200 << QByteArray("<html>portal</html>") << false
                                            << "changePasswordFailed";
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(QString, notice);
        // Parsing with exceptions off turns the HTML row into a discarded value instead of
        // throwing; that value is then replaced by nullptr before the reader sees it.
        ApiReply reply{status, Json::parse(body.toStdString(), nullptr, false), body, true};
        if (reply.body->is_discarded())
            reply.body = nullptr;
        const auto [ok, text] = ChangePassCubit::readReply(reply);
        QCOMPARE(ok, accepted);
        QCOMPARE(text, notice);
    }

    void refusedOnScreenKeepsTheTexts()
    {
        bo.answerNext("PUT", path, 200, Json{{"status", 0}, {"message", "Password reused"}});
        fill("oldsecret", "newsecret1", "newsecret1");
        QVERIFY(!save());
        QCOMPARE(states, (QStringList{"ChangeLoading", "ChangeFailed"}));
        QCOMPARE(shown, (QList<QPair<QString, QString>>{{"toast", "Password reused"}}));
        QCOMPARE(screen->newPassword()->field()->text(), QStringLiteral("newsecret1"));
        // The button is free again, so the user can correct the texts and retry.
        QVERIFY(!screen->frame()->saveButton()->isLoading());
        QCOMPARE(returns, 0);
    }

    void failedCallShowsTheErrorDialog()
    {
        BackOffice::Fault drop;
        drop.kind = BackOffice::Fault::Kind::Drop;
        // Five drops outlast a resend, so the call cannot succeed on a second attempt.
        bo->failNext("PUT", path, drop, 5); // the transport may resend once on its own
        fill("oldsecret", "newsecret1", "newsecret1");
        QVERIFY(!save());
        QCOMPARE(states, (QStringList{"ChangeLoading", "ChangeFailed"}));
        // One dialog for the whole call, however often it was sent.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, QStringLiteral("errorDialog"));
        QVERIFY(!shown.first().second.isEmpty());
    }

    void eyeShowsAndHides()
    {
        Password *field = screen->newPassword();
        QVERIFY(field->isObscured());
        QTest::mouseClick(field->eye(), Qt::LeftButton);
        QCOMPARE(field->field()->lineEdit()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(field->eye(), Qt::LeftButton);
        QCOMPARE(field->field()->lineEdit()->echoMode(), QLineEdit::Password);
    }

    void screenshot()
    {
        // The differing confirmation puts the mismatch error into the picture; nothing is sent, so
        // the result of save() doesn't matter.
        fill("oldsecret", "newsecret1", "newsecret2");
        save();
        QTest::qWait(20);
        saveScreenshot(screen.get(), QStringLiteral("change-password-en"));
    }
};

QTEST_MAIN(TestChangePassword)
#include "tst_change_password.moc"
