/*
 * Converts the kind of an expense line to its stored name and back, and to a display word. The
 * stored name does not depend on the language; val() is for showing only, and fromString does not
 * read its words.
 */
#include "core/enums/prod_type.h"


QString ProdTypeEx::name(ProdType type)
{
    return type == ProdType::item ? QStringLiteral("item") : QStringLiteral("product");
}

std::optional<ProdType> ProdTypeEx::fromString(const QString &text)
{
    if (text == QLatin1String("item"))
        return ProdType::item;
    if (text == QLatin1String("product"))
        return ProdType::product;
    return std::nullopt;
}


QString ProdTypeEx::val(ProdType type, const QString &languageCode)
{
    // Only the exact code "ar" counts; "ar_SA" would give English.
    const bool ar = languageCode == QLatin1String("ar");
    if (type == ProdType::item)
        return ar ? QStringLiteral("صنف") : QStringLiteral("Item");
    return ar ? QStringLiteral("منتج") : QStringLiteral("Product");
}
