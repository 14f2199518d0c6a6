/*
 * Checks the country data and the code that reads, filters and compares it, without any widgets.
 * Rows go from JSON through Country::fromJson into lists from CountryProvider, and Utils picks the
 * starting country from such a list. The tests pin the table's size, order and unusual entries, so
 * a change to the data has to be matched here. They share no state and can run in any order.
 */
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <stdexcept>

#include "ui/widgets/phone_number_selector/models/countries.h"
#include "ui/widgets/phone_number_selector/providers/country_provider.h"
#include "ui/widgets/phone_number_selector/utils/util.h"

namespace {

const QStringList kCustomerCountries{"EG", "SD", "BH", "AE", "KW", "OM", "IN", "YE", "PK", "BD", "SA", "QA", "PH"};

QStringList codesOf(const QList<Country> &countries)
{
    QStringList codes;
    for (const Country &c : countries)
        codes << c.alpha2Code;
    return codes;
}

// Returns a reference into the given list, so the list must outlive its use. An unknown code
// throws, since there is no row to refer to.
const Country &byCode(const QList<Country> &countries, const QString &code)
{
    for (const Country &c : countries)
        if (c.alpha2Code == code)
            return c;
    throw std::out_of_range("no such country");
}

} // namespace

class TestCountryTable : public QObject
{
    Q_OBJECT
private slots:
    void wholeTable()
    {
        // An empty allow-list means no filter: the whole table comes back.
        const QList<Country> all = CountryProvider::getCountriesData({});
        QCOMPARE(all.size(), 244);
        QCOMPARE(all.first().alpha2Code, QStringLiteral("AF"));
        QCOMPARE(all.first().name, QStringLiteral("Afghanistan"));
        QCOMPARE(all.last().alpha2Code, QStringLiteral("ZW"));
        QCOMPARE(all.last().name, QStringLiteral("Zimbabwe"));
        // Å has a higher code point than Z, so a plain string sort would move this row behind
        // Zimbabwe.
        QCOMPARE(all.at(1).name, QStringLiteral("Åland Islands"));

        // Sets drop duplicates, so a size equal to the 244 rows proves that no code or name occurs
        // twice.
        QSet<QString> alpha2, alpha3, names;
        for (const Country &c : all) {
            alpha2 << c.alpha2Code;
            alpha3 << c.alpha3Code;
            names << c.name;
            // A plus sign and one to four digits: both "+0" and "+1939" pass, while blanks or
            // dashes inside the code do not.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\+\\d{1,4}$")).match(c.dialCode).hasMatch(),
                     qPrintable(c.toString()));
            QCOMPARE(c.flagPath, QStringLiteral("assets/flags/") + c.alpha2Code.toLower() + QStringLiteral(".png"));
        }
        QCOMPARE(alpha2.size(), 244);
        QCOMPARE(alpha3.size(), 244);
        QCOMPARE(names.size(), 244);
        for (const char *absent : {"BQ", "CW", "EH", "SX", "UM"})
            QVERIFY(!alpha2.contains(QLatin1String(absent)));
    }

    void orderExceptionsAndDepartures()
    {
        const QList<Country> all = CountryProvider::getCountriesData({});
        const QStringList codes = codesOf(all);
        // A missing code cannot slip through: indexOf gives -1, so the left side becomes 0, and
        // index 0 belongs to AF.
        QCOMPARE(codes.indexOf("CG") + 1, codes.indexOf("CD"));
        QCOMPARE(codes.indexOf("HM") + 1, codes.indexOf("VA"));
        QCOMPARE(codes.indexOf("VA") + 1, codes.indexOf("HN"));
        QCOMPARE(byCode(all, "HM").dialCode, QStringLiteral("+0"));
        // Places under +1 are not treated alike: PR and AS carry their area code, DO does not.
        QCOMPARE(byCode(all, "PR").dialCode, QStringLiteral("+1939"));
        QCOMPARE(byCode(all, "AS").dialCode, QStringLiteral("+1684"));
        QCOMPARE(byCode(all, "DO").dialCode, QStringLiteral("+1"));
        QCOMPARE(byCode(all, "BV").alpha3Code, QStringLiteral("BVT"));
        QCOMPARE(byCode(all, "AX").flagPath, QStringLiteral("assets/flags/ax.png"));
        const QJsonObject af = Countries::countryList().first();
        // The numeric code is stored as text without leading zeros; toString on a JSON number
        // would give an empty string and fail here.
        QCOMPARE(af.value("num_code").toString(), QStringLiteral("4"));
    }

    void allowListKeepsTableOrder()
    {
        const QList<Country> offered = CountryProvider::getCountriesData(kCustomerCountries);
        // EG comes first in the allow-list but third here, because filtering walks the table and
        // not the list.
        QCOMPARE(codesOf(offered), QStringList({"BH", "BD", "EG", "IN", "KW", "OM", "PK", "PH", "QA", "SA", "SD", "AE", "YE"}));
        QCOMPARE(byCode(offered, "AE").alpha3Code, QStringLiteral("ARE"));
        QCOMPARE(byCode(offered, "YE").dialCode, QStringLiteral("+967"));

        // The unknown XX is ignored and the repeated SA gives one row. Codes must match in case,
        // so "sa" finds nothing.
        QCOMPARE(codesOf(CountryProvider::getCountriesData({"SA", "XX", "SA"})), QStringList({"SA"}));
        QVERIFY(CountryProvider::getCountriesData({"sa"}).isEmpty());
    }

    void initialCountry_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("expected");
        // Only an exact match is taken; the other rows fall back to BH, the first offered country.
        QTest::newRow("saudi") << "SA" << "SA";
        QTest::newRow("not offered") << "US" << "BH";
        QTest::newRow("empty") << "" << "BH";
        QTest::newRow("lower case") << "sa" << "BH";
    }
    void initialCountry()
    {
        QFETCH(QString, iso);
        QFETCH(QString, expected);
        const Country chosen =
            Utils::getInitialSelectedCountry(CountryProvider::getCountriesData(kCustomerCountries), iso);
        QCOMPARE(chosen.alpha2Code, expected);
        if (expected == "SA")
            QCOMPARE(chosen.dialCode, QStringLiteral("+966"));
        // With an empty list there is no first country to fall back to, so the call throws
        // whatever the code is.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, Utils::getInitialSelectedCountry({}, iso));
    }

    void identity()
    {
        const QList<Country> a = CountryProvider::getCountriesData({});
        const QList<Country> b = CountryProvider::getCountriesData({});
        // Equality ignores the name. The hashes must then agree too, or equal countries could be
        // stored twice in a QSet or as separate QHash keys.
        Country renamed = byCode(b, "SA");
        renamed.name = QStringLiteral("KSA");
        QCOMPARE(byCode(a, "SA"), renamed);
        QCOMPARE(qHash(byCode(a, "SA")), qHash(renamed));
        QVERIFY(byCode(a, "GG") != byCode(a, "JE"));
        QCOMPARE(byCode(a, "SA").toString(),
                 QStringLiteral("[Country] { name: Saudi Arabia, alpha2: SA, alpha3: SAU, dialCode: +966 }"));
    }

    void readsRows()
    {
        // Only the two-letter code is required. Other missing keys leave null strings, and the
        // flag path is derived from the code in lower case.
        const Country partial = Country::fromJson(QJsonObject{{"alpha_2_code", "SA"}});
        QVERIFY(partial.name.isNull());
        QCOMPARE(partial.flagPath, QStringLiteral("assets/flags/sa.png"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Country::fromJson(QJsonObject{{"en_short_name", "X"}}));
        // Values of the wrong type are refused rather than converted: the number 966 throws, and
        // so does a translation that is not a string.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 Country::fromJson(QJsonObject{{"alpha_2_code", "SA"}, {"dial_code", 966}}));
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            Country::fromJson(QJsonObject{{"alpha_2_code", "SA"}, {"nameTranslations", QJsonObject{{"ar", 1}}}}));
    }
};

// Runs on QCoreApplication, so this program needs no display, unlike tests that create widgets.
QTEST_GUILESS_MAIN(TestCountryTable)
#include "tst_country_table.moc"
