/*
 * Builds the selector's fixed texts; the code "sa" gives "intl_country_SA_key".
 */
#include "ui/widgets/phone_number_selector/utils/selector_config.h"

QString toString(PhoneInputSelectorType)
{
    return QStringLiteral("PhoneInputSelectorType.DROPDOWN");
}

QString TestHelper::countryItemKeyValue(const QString &alpha2Code)
{
    return QStringLiteral("intl_country_") + alpha2Code.toUpper() + QStringLiteral("_key");
}
