/*
 * Checks how phone numbers typed in different ways are judged, brought to one international form,
 * formatted while typing, and split into region, calling code and national part. Where a slot has
 * a partner ending in _data, the partner fills a table and the slot runs once per row, fetching
 * its columns by name. The lookups return futures, so await turns each into a plain value before
 * the comparison; stripCallingCode and the record's own fields are read directly. The tests share
 * no state and can run in any order.
 */
#include <QTest>

#include "test_support.h"
#include "ui/widgets/phone_number_selector/utils/phone_number.h"
#include "ui/widgets/phone_number_selector/utils/phone_number_error.h"
#include "ui/widgets/phone_number_selector/utils/phone_number_util.h"

class TestPhoneNumberParsing : public QObject
{
    Q_OBJECT
private slots:
    void validityAndNormalForm_data()
    {
        // The normalised column is compared only in rows marked valid; the refused rows carry an
        // empty string as filler.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normalised");
        // The first five rows spell the same subscriber number, 501234567, so they must all end in
        // this one string.
        const QString saudi = QStringLiteral("+966501234567");
        QTest::newRow("international") << saudi << "SA" << true << saudi;
        QTest::newRow("national") << "0501234567" << "SA" << true << saudi;
        QTest::newRow("with blanks") << "050 123 4567" << "SA" << true << saudi;
        QTest::newRow("without trunk zero") << "501234567" << "SA" << true << saudi;
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠٥٠١٢٣٤٥٦٧") << "SA" << true << saudi;
        QTest::newRow("too short") << "05012" << "SA" << false << QString();
        // The trunk zero goes and 20 takes its place: 01001234567 becomes +201001234567.
        QTest::newRow("egyptian mobile") << "01001234567" << "EG" << true << "+201001234567";
        // The number is valid in the first row, so the refusal here comes from the region it is
        // asked for.
        QTest::newRow("saudi number for egypt") << "+966501234567" << "EG" << false << QString();
        QTest::newRow("two digits asks library") << "05" << "SA" << false << QString();
        QTest::newRow("unknown region") << "0501234567" << "" << false << QString();
    }
    void validityAndNormalForm()
    {
        QFETCH(QString, number);
        QFETCH(QString, iso);
        QFETCH(bool, valid);
        QFETCH(QString, normalised);
        QCOMPARE(await(PhoneNumberUtil::isValidNumber(number, iso)), valid);
        if (valid)
            QCOMPARE(await(PhoneNumberUtil::normalizePhoneNumber(number, iso)), std::optional<QString>(normalised));
    }

    void shortNumbersAreNeverValid_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("empty") << QString();
        QTest::newRow("one digit") << "5";
    }
    void shortNumbersAreNeverValid()
    {
        QFETCH(QString, number);
        // The future is kept instead of awaited at once, because its unfinished state has to be
        // seen before the event loop turns.
        QFuture<bool> answer = PhoneNumberUtil::isValidNumber(number, QStringLiteral("SA"));
        QVERIFY(!answer.isFinished()); // answered on a later turn, like every question
        QCOMPARE(await(answer), false);
    }

    void normaliseUnreadableNumberGivesNone()
    {
        // Text without digits gives nullopt here, while getParsableNumber below throws for the
        // same text.
        QCOMPARE(await(PhoneNumberUtil::normalizePhoneNumber(QStringLiteral("abc"), QStringLiteral("SA"))),
                 std::nullopt);
    }

    void formatsAsTyped()
    {
        // A national number keeps its trunk zero and an international one its plus; formatting
        // only adds blanks.
        QCOMPARE(await(PhoneNumberUtil::formatAsYouType(QStringLiteral("0501234567"), QStringLiteral("SA"))),
                 std::optional<QString>(QStringLiteral("050 123 4567")));
        QCOMPARE(await(PhoneNumberUtil::formatAsYouType(QStringLiteral("+966501234567"), QStringLiteral("SA"))),
                 std::optional<QString>(QStringLiteral("+966 50 123 4567")));
    }

    // "00" and a mix of ASCII and Arabic-Indic digits made the library assert
    // and abort the program; any digits are read as their ASCII digits.
    void formatsMixedDigitsAsTheirAsciiForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("ascii");
        // Swaps the digits at the given positions for Arabic-Indic ones, which follow each other
        // from U+0660: '6' is 6 above '0' and becomes U+0666. Positions count from 0 and must
        // point at ASCII digits inside the text.
        auto mixed = [](const char *digits, const QList<int> &arabicAt) {
            QString s = QString::fromLatin1(digits);
            for (int i : arabicAt)
                s[i] = QChar(char16_t(0x0660 + (s[i].unicode() - '0')));
            return s;
        };
        QTest::newRow("IN, found by fuzzing") << mixed("00366055920017941", {3, 4, 9, 10, 11, 15}) << "IN"
                                             << "00366055920017941";
        QTest::newRow("SA") << mixed("00966501234567", {3, 5, 7, 9}) << "SA" << "00966501234567";
        // These digits start at U+06F0, a different block from the one the lambda writes, so
        // converting just one block would fail here.
        QTest::newRow("Eastern Arabic-Indic") << QStringLiteral("\u06F0\u06F5\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7")
                                               << "SA" << "0501234567";
        QTest::newRow("non-ASCII letters are left out") << QStringLiteral("05\u0639\u06450") << "SA" << "050";
    }
    void formatsMixedDigitsAsTheirAsciiForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, region);
        QFETCH(QString, ascii);
        // Both sides go through the formatter, so the test demands equal results without fixing a
        // grouping.
        QCOMPARE(await(PhoneNumberUtil::formatAsYouType(typed, region)),
                 await(PhoneNumberUtil::formatAsYouType(ascii, region)));
    }

    void regionInfo()
    {
        const RegionInfo info = await(PhoneNumberUtil::getRegionInfo(QStringLiteral("0501234567"), QStringLiteral("SA")));
        QCOMPARE(info.prefix, std::optional<QString>(QStringLiteral("966")));
        QCOMPARE(info.isoCode, std::optional<QString>(QStringLiteral("SA")));
        QCOMPARE(info.toString(), QStringLiteral("[RegionInfo prefix=966, iso=SA, formatted=+966 50 123 4567]"));

        // An unreadable number gives a record with empty fields, printed as null, and no
        // exception.
        const RegionInfo none = await(PhoneNumberUtil::getRegionInfo(QStringLiteral("x"), QStringLiteral("SA")));
        QCOMPARE(none.toString(), QStringLiteral("[RegionInfo prefix=null, iso=null, formatted=null]"));
    }

    void regionNumberFromLibrary()
    {
        // The blanks are gone from the number that comes back, and the dial code has no plus.
        const PhoneNumber number =
            await(PhoneNumber::getRegionInfoFromPhoneNumber(QStringLiteral("050 123 4567"), QStringLiteral("SA")));
        QCOMPARE(number.isoCode, std::optional<QString>(QStringLiteral("SA")));
        QCOMPARE(number.phoneNumber, std::optional<QString>(QStringLiteral("+966501234567")));
        QCOMPARE(number.dialCode, std::optional<QString>(QStringLiteral("966")));
    }

    void parsableNumberIsTheNationalPart()
    {
        const PhoneNumber initial(QStringLiteral("SA"), QStringLiteral("+966501234567"));
        // The international form +966 50 123 4567 without its calling code, hence no trunk zero.
        QCOMPARE(await(PhoneNumber::getParsableNumber(initial)), QStringLiteral("50 123 4567"));
        // A missing region gives an empty string; a missing number, in the next test, throws.
        QCOMPARE(await(PhoneNumber::getParsableNumber(PhoneNumber(std::nullopt, QStringLiteral("0501234567")))),
                 QString());
    }

    void parsableNumberFailsWithoutWhatItNeeds_data()
    {
        QTest::addColumn<std::optional<QString>>("number");
        QTest::newRow("no number") << std::optional<QString>();
        QTest::newRow("unreadable number") << std::optional<QString>(QStringLiteral("abc"));
    }
    void parsableNumberFailsWithoutWhatItNeeds()
    {
        QFETCH(std::optional<QString>, number);
        // The error has to surface inside this expression, whether from the call itself or from
        // await.
        QVERIFY_THROWS_EXCEPTION(PhoneNumberError,
                                 await(PhoneNumber::getParsableNumber(PhoneNumber(QStringLiteral("SA"), number))));
    }

    void stripsCallingCode_data()
    {
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("plus, code, blank") << "+966 50 123 4567" << "966" << "50 123 4567";
        QTest::newRow("code without plus") << "966 50" << "966" << "50";
        // Exactly one blank goes with the code, so the second of the two is still there.
        QTest::newRow("two blanks keep one") << "966  50" << "966" << " 50";
        QTest::newRow("trunk digit first") << "050 123 4567" << "966" << "050 123 4567";
        QTest::newRow("other code") << "+20 100" << "966" << "+20 100";
        QTest::newRow("code further on") << "50 966 1" << "966" << "50 966 1";
        // Read as a pattern, the leading plus would be a repeat sign; it has to match itself.
        QTest::newRow("plus in code is literal") << "+966 50" << "+966" << "50";
    }
    void stripsCallingCode()
    {
        QFETCH(QString, formatted);
        QFETCH(QString, code);
        QFETCH(QString, stripped);
        QCOMPARE(PhoneNumber::stripCallingCode(formatted, code), stripped);
    }

    void recordsCarryRandomTokens()
    {
        // With 98999 possible tokens, 200 evenly drawn pairs would give about 0.002 matches.
        // Allowing two tolerates chance and still catches a constant token.
        int same = 0;
        for (int i = 0; i < 200; ++i) {
            const PhoneNumber a(QStringLiteral("SA")), b(QStringLiteral("SA"));
            // The range runs from 1000 to 99998, both included.
            QVERIFY(a.hash >= 1000 && a.hash < 1000 + 98999);
            same += a.hash == b.hash;
        }
        QVERIFY(same < 3);
        QCOMPARE(PhoneNumber(QStringLiteral("SA"), QStringLiteral("+966")).toString(), QStringLiteral("+966"));
        QCOMPARE(PhoneNumber().toString(), QString());
    }
};

// The Q_OBJECT class is declared in this source file, so its moc output has to be included after
// it.
QTEST_GUILESS_MAIN(TestPhoneNumberParsing)
#include "tst_phone_number_parsing.moc"
