/*
 * Searches a country list in order for a code and falls back to its first entry.
 */
#include "ui/widgets/phone_number_selector/utils/util.h"

#include <stdexcept>

Country Utils::getInitialSelectedCountry(const QList<Country> &countries, const QString &countryCode)
{
    for (const Country &country : countries)
        if (country.alpha2Code == countryCode)
            return country;
    // Guards first(), which needs a non-empty list.
    if (countries.isEmpty())
        throw std::out_of_range("no countries to choose from");
    return countries.first();
}
