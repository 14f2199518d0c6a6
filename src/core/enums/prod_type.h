#pragma once

#include <QString>
#include <optional>

// The kind of an expense line ("type", by member name).
enum class ProdType { item, product };

namespace ProdTypeEx {
QString name(ProdType type);
std::optional<ProdType> fromString(const QString &text);
// Arabic when the language is "ar", English otherwise.
QString val(ProdType type, const QString &languageCode);
} // namespace ProdTypeEx
