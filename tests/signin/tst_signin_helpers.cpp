/*
 * Checks the small helpers around sign-in: version comparison and the update offer, the opening of
 * links, and the e-mail, password and empty-text rules. The link opener and the feedback observer
 * are replaced for each case, so an opened address or a shown message ends up in a list instead of
 * on the screen. The version cases also start a back office and queue its reply before asking.
 * Most rules are tables of inputs with the expected answer, including the values on either side of
 * a limit.
 */
#include <QTest>

#include "core/utils/feedback_bridge.h"
#include "core/network/api_service.h"
#include "core/session/session.h"
#include "base/app_settings.h"
#include "core/utils/link_launcher.h"
#include "core/utils/validation_functions.h"
#include "core/utils/version_check.h"
#include "test_support.h"
#include "core/utils/app_localizations.h"

// The version check, the links (https only) and the input rules.
class TestSignInHelpers : public QObject
{
    Q_OBJECT

    QList<QUrl> opened;
    // Holds the kind and the text as "kind:text", so a check can tell a dialog from a toast with
    // the same words.
    QStringList shown;

private Q_SLOTS:
    void init()
    {
        opened.clear();
        shown.clear();
        // Returning true tells the launcher that the address was opened, so no real browser starts
        // and no failure is reported.
        LinkLauncher::setOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        Feedback::setObserver([this](const QString &kind, const QString &text) { shown << kind + ":" + text; });
        // The messages compared in this class are English, so the language is fixed before each
        // case.
        AppLocalizations::setCurrent(AppLocalizationsDelegate::load(QStringLiteral("en")));
    }
    void cleanup()
    {
        LinkLauncher::setOpener({});
        Feedback::setObserver({});
    }

    void versionComparison_data()
    {
        // Versions are compared part by part as numbers, with missing parts counting as zero. An
        // offered version with an unreadable part is not newer, whatever its other parts say.
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.2.10 vs 1.3.0") << "1.2.10" << "1.3.0" << false;
        QTest::newRow("1.3.0 vs 1.2.10") << "1.3.0" << "1.2.10" << true;
        // Compared as text, "10" would sort before "9"; as numbers, 10 > 9 makes it newer.
        QTest::newRow("1.0.10 vs 1.0.9") << "1.0.10" << "1.0.9" << true;
        QTest::newRow("1.1 vs 1.0.9") << "1.1" << "1.0.9" << true;
        QTest::newRow("equal") << "1.0.0" << "1.0.0" << false;
        QTest::newRow("1.1 equals 1.1.0") << "1.1" << "1.1.0" << false;
        QTest::newRow("older") << "0.9.99" << "1.0.0" << false;
        QTest::newRow("two-digit major") << "10.0" << "9.9.9" << true;
        // Reading the leading 1.0.1 alone would make this newer, but the last part "1+5" is not a
        // plain number, so nothing is offered.
        QTest::newRow("build suffix") << "1.0.1+5" << "1.0.0" << false;
        QTest::newRow("empty component") << "1..2" << "1.0.0" << false;
        QTest::newRow("not a version") << "latest" << "1.0.0" << false;
        QTest::newRow("negative") << "-1.0" << "0.1" << false;
    }
    void versionComparison()
    {
        QFETCH(QString, offered);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(VersionCheck::isNewer(offered, running), newer);
    }

    void checkVersionOffersANewerVersion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("offered");
        // What the download button shows afterwards. An empty list means that the address was
        // opened without a message.
        QTest::addColumn<QStringList>("afterDownload");
        const QString trouble = "toast:We're sorry the site isn't available now";
        QTest::newRow("newer, https") << 200 << R"({"version": "1.0.10", "link": "https://dl.zorvi.test/pos.exe"})" << true
                                      << QStringList{};
        // The link does not affect the offer: the newer version is still announced, and the
        // address is judged when the download is asked for.
        QTest::newRow("newer, http link") << 200 << R"({"version": "2.0", "link": "http://dl.zorvi.test/pos.exe"})"
                                          << true << QStringList{trouble};
        QTest::newRow("newer, file link") << 200 << R"({"version": "2.0", "link": "file:///etc/passwd"})" << true
                                          << QStringList{trouble};
        QTest::newRow("newer, no link") << 200 << R"({"version": "2.0"})" << true << QStringList{trouble};
        // The first part decides: 0 < 1, so the larger middle part 10 does not count.
        QTest::newRow("older by parts") << 200 << R"({"version": "0.10.0"})" << false << QStringList{};
        QTest::newRow("equal") << 200 << R"({"version": "1.0.0"})" << false << QStringList{};
        // The 9.0 in the body would be newer, but a reply with an error status is not read as an
        // offer.
        QTest::newRow("404") << 404 << R"({"version": "9.0"})" << false << QStringList{};
        QTest::newRow("500") << 500 << R"({"version": "9.0"})" << false << QStringList{};
        QTest::newRow("no version") << 200 << R"({"link": "https://x.test"})" << false << QStringList{};
        // A number is not accepted as a version, just as a missing one is not; both end quietly
        // without an offer.
        QTest::newRow("version as number") << 200 << R"({"version": 2})" << false << QStringList{};
    }
    void checkVersionOffersANewerVersion()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, offered);
        QFETCH(QStringList, afterDownload);
        BackOfficeFixture bo;
        Session till;
        startRestClient(till);
        std::function<void()> download;
        Feedback::setObserver([&](const QString &kind, const QString &text) { shown << kind + ":" + text; });
        // The fault supplies the whole reply and must be queued before checkVersion sends its
        // request.
        bo->failNext("GET", "/app/version", {.kind = BackOffice::Fault::Kind::Status, .status = status, .body = Json::parse(body.toStdString())});
        QCOMPARE(await(VersionCheck::checkVersion(till.api(), nullptr, true)), offered);
        // An offer consists of exactly one dialog and no toast; without an offer nothing at all
        // may be shown.
        QCOMPARE(shown, offered ? QStringList{"warningDialog:Hurry up, There is a newer version."} : QStringList{});
        if (!offered)
            return;
        // Removes the offer's dialog, so that the comparison below sees the download's messages
        // alone.
        shown.clear();
        // The download button: opens only an https address.
        LinkLauncher::launchDownload(JsonRead::optString(Json::parse(body.toStdString()), "link"), nullptr);
        QCOMPARE(shown, afterDownload);
        // Opening and complaining exclude each other: one opened address without a message, none
        // with one.
        QCOMPARE(opened.size(), afterDownload.isEmpty() ? 1 : 0);
    }

    void checkVersionWithoutShowOffersNothing()
    {
        BackOfficeFixture bo;
        Session till;
        startRestClient(till);
        bo->failNext("GET", "/app/version", {.kind = BackOffice::Fault::Kind::Status, .status = 200, .body = {{"version", "9.0"}}});
        // With the last argument false, even the newer 9.0 gives false and no dialog.
        QVERIFY(!await(VersionCheck::checkVersion(till.api(), nullptr, false)));
        bo->failNext("GET", "/app/version", {.kind = BackOffice::Fault::Kind::Drop, .status = 0, .body = {}}, 5);
        // A lost connection is silent too, although showing is allowed here; a failed check must
        // not disturb the start.
        QVERIFY(!await(VersionCheck::checkVersion(till.api(), nullptr, true)));
        QVERIFY(shown.isEmpty());
    }

    void linksOpenOnlyHttps()
    {
        QVERIFY(LinkLauncher::isHttps("https://www.facebook.com/zorvipos"));
        for (const char *refused : {"http://x.test", "javascript:alert(1)", "file:///tmp/a", "https://", "", "ftp://x.test"})
            QVERIFY2(!LinkLauncher::openHttps(QString::fromLatin1(refused)), refused);
        QVERIFY(opened.isEmpty());

        LinkLauncher::launchMedia(0);
        LinkLauncher::launchMedia(5); // out of range: nothing
        LinkLauncher::launchMedia(-1);
        // One address from three calls: index 0 opens the first link, while 5 and -1 are ignored
        // without reading outside the list.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(), LinkLauncher::mediaLinks().first());

        qputenv("ZORVI_WEB_BASE", "https://office.zorvi.test");
        // The changed variable takes effect through reload(), so each qputenv needs one before the
        // address is built.
        AppSettings::reload();
        QCOMPARE(LinkLauncher::forgetPasswordAddress(QStringLiteral("en")), "https://office.zorvi.test/en/forgot-password");
        // An empty language falls back to the Arabic page.
        QCOMPARE(LinkLauncher::forgetPasswordAddress({}), "https://office.zorvi.test/ar/forgot-password");
        // The same base with a closing slash must not lead to a double slash before the language.
        qputenv("ZORVI_WEB_BASE", "https://office.zorvi.test/");
        AppSettings::reload();
        QCOMPARE(LinkLauncher::forgetPasswordAddress(QStringLiteral("ar")), "https://office.zorvi.test/ar/forgot-password");
        // The environment belongs to the whole process, so the variable is removed and the
        // settings are read again to keep later cases unaffected.
        qunsetenv("ZORVI_WEB_BASE");
        AppSettings::reload();
    }

    void emailSyntax_data()
    {
        // The table covers the local part, the domain and the lengths separately, so a failing row
        // points to the rule that changed.
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "cashier@zorvi.test" << true;
        QTest::newRow("atoms") << "a.b+c_d!#$%&'*/=?^`{|}~-@shop.example.sa" << true;
        QTest::newRow("non-ascii local") << "أمين@zorvi.test" << true;
        QTest::newRow("quoted local") << "\"john doe\"@zorvi.test" << true;
        QTest::newRow("ipv4 literal") << "cashier@[192.168.1.10]" << true;
        QTest::newRow("ipv6 literal") << "cashier@[IPv6:::1]" << true;
        QTest::newRow("domain without dot") << "cashier@localhost" << false;
        // An IP address is accepted inside square brackets but not as a bare domain, whose last
        // label may not be a number.
        QTest::newRow("numeric last label") << "cashier@10.0.0.1" << false;
        QTest::newRow("bad ipv4 literal") << "cashier@[300.1.1.1]" << false;
        QTest::newRow("no at") << "cashier.zorvi.test" << false;
        QTest::newRow("empty local") << "@zorvi.test" << false;
        QTest::newRow("double dot") << "a..b@zorvi.test" << false;
        QTest::newRow("blank inside") << "a b@zorvi.test" << false;
        QTest::newRow("trailing blank") << "cashier@zorvi.test " << false;
        // The local part may have 64 characters: 65 is refused here and 64 accepted in the next
        // row.
        QTest::newRow("local of 65") << QString(65, 'a') + "@zorvi.test" << false;
        QTest::newRow("local of 64") << QString(64, 'a') + "@zorvi.test" << true;
        // The length adds up to 2 + 248 + 5 = 255 characters.
        QTest::newRow("255 long") << "a@" + QString(248, 'b') + ".test" << false;
        QTest::newRow("empty") << "" << false;
    }
    void emailSyntax()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(Validation::isEmail(email), valid);
    }

    void passwordAndEmptyTextRules()
    {
        // Length is the rule checked here: seven characters fail, and eight pass even when they
        // are just digits.
        QVERIFY(!Validation::isPassword("1234567"));
        QVERIFY(Validation::isPassword("12345678"));
        QCOMPARE(Validation::validateText(QString()), QStringLiteral("This field cannot be empty"));
        // A missing value is treated like an empty one, and the second argument puts the field's
        // name into the message.
        QCOMPARE(Validation::validateText(std::nullopt, "email"), QStringLiteral("E-mail cannot be empty"));
        // No message comes back for two blanks: the text is not trimmed before the test for
        // emptiness.
        QVERIFY(!Validation::validateText(QStringLiteral("  ")));
    }
};

QTEST_MAIN(TestSignInHelpers)
#include "tst_signin_helpers.moc"
