#pragma once

#include <QString>
#include <optional>

// The input kind of a product option group.
enum class Options { text, textArea, radio, checkBox };

namespace OptionsEx {
// From the group's "input_type", compared lower-cased; none for anything else.
inline std::optional<Options> fromInputType(const std::optional<QString> &inputType)
{
    if (!inputType)
        return std::nullopt;
    const QString t = inputType->toLower();
    if (t == QLatin1String("text"))
        return Options::text;
    if (t == QLatin1String("textarea"))
        return Options::textArea;
    if (t == QLatin1String("radio"))
        return Options::radio;
    if (t == QLatin1String("checkbox"))
        return Options::checkBox;
    return std::nullopt;
}
} // namespace OptionsEx
