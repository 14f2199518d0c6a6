/*
 * Falls back from the wanted language to the other, then to a fixed placeholder for two absent
 * names.
 */
#include "core/helpers/app_name.h"

QString AppName::translate(const std::optional<QString> &arabic, const std::optional<QString> &english,
                           const QString &language)
{
    if (language == QLatin1String("en"))
        return english ? *english : arabic ? *arabic : noNameEn;
    return arabic ? *arabic : english ? *english : noNameAr;
}
