#include "core/helpers/app_name.h"

#include "core/session/session.h"

QString AppName::translate(const std::optional<QString> &arabic, const std::optional<QString> &english)
{
    return translate(arabic, english, Session::process().language);
}

QString AppName::translate(const std::optional<QString> &arabic, const std::optional<QString> &english,
                           const QString &language)
{
    if (language == QLatin1String("en"))
        return english ? *english : arabic ? *arabic : noNameEn;
    return arabic ? *arabic : english ? *english : noNameAr;
}
