/*
 * Answers name, display word and length of a rent unit from one table, indexed by the enum's
 * value. toRent searches the same names, so what name() gives is always read back.
 */
#include "core/enums/rent.h"

#include <array>


namespace {
struct RentInfo
{
    const char *name;
    const char *english;
    const char *arabic;
    qint64 minutes;
};
// Rows must keep the order of Rent. The minutes are whole days times 1440, so a month is 30 * 1440
// = 43200.
const std::array<RentInfo, 5> kRents{{
    {"year", "years", "سنين", 525600},
    {"month", "months", "شهور", 43200},
    {"week", "weeks", "اسابيع", 10080},
    {"hour", "hours", "ساعات", 60},
    {"minutes", "minutes", "دقائق", 1},
}};
const RentInfo &info(Rent rent) { return kRents[static_cast<size_t>(rent)]; }
} // namespace

QString RentEx::name(Rent rent) { return QString::fromLatin1(info(rent).name); }

std::optional<Rent> RentEx::toRent(const QString &text)
{
    // Compares the first column only: "hour" matches, "hours" does not.
    for (size_t i = 0; i < kRents.size(); ++i)
        if (text == QLatin1String(kRents[i].name))
            return static_cast<Rent>(i);
    return std::nullopt;
}


QString RentEx::locale(Rent rent, const QString &languageCode)
{
    return languageCode == QLatin1String("en") ? QString::fromUtf8(info(rent).english)
                                               : QString::fromUtf8(info(rent).arabic);
}

qint64 RentEx::minutes(Rent rent) { return info(rent).minutes; }
