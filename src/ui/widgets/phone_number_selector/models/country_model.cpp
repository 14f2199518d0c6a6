/*
 * Turns a row of the country table into a Country and supplies its flag path, printable form and
 * hash. Reading is strict about types but lenient about absence: apart from the alpha-2 code, a
 * field may be missing.
 */
#include "ui/widgets/phone_number_selector/models/country_model.h"

#include <QHashFunctions>
#include <stdexcept>

namespace {

QString textOf(const QJsonObject &row, const char *key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    // Only an absent key gives the null text. A JSON null is a present value, so it goes on to the
    // type check and throws.
    if (value.isUndefined())
        return {};
    if (!value.isString())
        throw std::invalid_argument(std::string("country row: \"") + key + "\" is not a text");
    return value.toString();
}

} // namespace

Country Country::fromJson(const QJsonObject &row)
{
    // Required because the flag path is built from it; an empty text still passes.
    if (!row.contains(QLatin1String("alpha_2_code")))
        throw std::invalid_argument("country row: \"alpha_2_code\" is missing");
    Country country;
    country.name = textOf(row, "en_short_name");
    country.alpha2Code = textOf(row, "alpha_2_code");
    country.alpha3Code = textOf(row, "alpha_3_code");
    country.dialCode = textOf(row, "dial_code");
    // Must come after alpha2Code is set; "SA" gives "assets/flags/sa.png".
    country.flagPath = flagPathFor(country.alpha2Code);
    // Name translations, when present, must be a map of texts; the record
    // keeps none of them.
    const QJsonValue translations = row.value(QLatin1String("nameTranslations"));
    // Checked although nothing is kept, so a malformed row fails as a whole: {"ar": 5} throws.
    if (!translations.isUndefined()) {
        if (!translations.isObject())
            throw std::invalid_argument("country row: \"nameTranslations\" is not a map");
        const QJsonObject map = translations.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!it.value().isString())
                throw std::invalid_argument("country row: a name translation is not a text");
    }
    return country;
}

QString Country::flagPathFor(const QString &alpha2Code)
{
    return QStringLiteral("assets/flags/") + alpha2Code.toLower() + QStringLiteral(".png");
}

QString Country::toString() const
{
    // The four texts go into one arg() call, which replaces in a single pass, so a "%2" inside a
    // name is left alone.
    return QStringLiteral("[Country] { name: %1, alpha2: %2, alpha3: %3, dialCode: %4 }")
        .arg(name, alpha2Code, alpha3Code, dialCode);
}

size_t qHash(const Country &country, size_t seed)
{
    // Uses the same three fields as operator==. Change both together, since equal countries must
    // have equal hashes.
    return qHashMulti(seed, country.alpha2Code, country.alpha3Code, country.dialCode);
}
