#pragma once

#include <QString>

enum class PhoneInputSelectorType { DROPDOWN };

QString toString(PhoneInputSelectorType type);

// How the country selector is shown. There is one configuration: a drop-down
// menu with flags.
struct SelectorConfig
{
    PhoneInputSelectorType selectorType = PhoneInputSelectorType::DROPDOWN;
    bool showFlags = true;
    bool useEmoji = false;
};

namespace TestHelper {
// "intl_country_" + the alpha-2 code in upper case + "_key": the object name
// of the country's menu entry.
QString countryItemKeyValue(const QString &alpha2Code);
} // namespace TestHelper
