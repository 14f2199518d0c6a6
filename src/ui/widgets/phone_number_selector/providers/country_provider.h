#pragma once

#include <QList>
#include <QStringList>

#include "ui/widgets/phone_number_selector/models/country_model.h"

class CountryProvider
{
public:
    // The table's countries whose alpha-2 code is in the allow-list (exact,
    // case-sensitive), in table order; all 244 for an empty list.
    static QList<Country> getCountriesData(const QStringList &countries);
};
