/*
 * Filters the fixed country table by an allow-list and parses the rows that remain.
 */
#include "ui/widgets/phone_number_selector/providers/country_provider.h"

#include <QSet>

#include "ui/widgets/phone_number_selector/models/countries.h"

QList<Country> CountryProvider::getCountriesData(const QStringList &countries)
{
    // As a set, repeated codes and their order do not matter; a code that matches no row is
    // silently ignored.
    const QSet<QString> allowed(countries.begin(), countries.end());
    QList<Country> result;
    for (const QJsonObject &row : Countries::countryList()) {
        if (allowed.isEmpty() || allowed.contains(row.value(QLatin1String("alpha_2_code")).toString()))
            result << Country::fromJson(row);
    }
    return result;
}
