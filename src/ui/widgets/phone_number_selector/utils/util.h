#pragma once

#include <QList>
#include <QString>

#include "ui/widgets/phone_number_selector/models/country_model.h"

namespace Utils {
// The country with exactly this alpha-2 code, else the list's first one.
// The list must not be empty.
Country getInitialSelectedCountry(const QList<Country> &countries, const QString &countryCode);
} // namespace Utils
