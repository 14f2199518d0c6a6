#include "core/pricing/money.h"

#include "base/log.h"
#include "core/pricing/input_bounds.h"

#include <array>
#include <limits>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <string_view>

namespace {

// Beyond this magnitude a double has no hundredths left to round, and the
// halala count would no longer fit comfortably in 64 bits.
constexpr double kLargestRounded = 1e15;

// 2^63 halalas: the first count a qint64 cannot hold.
constexpr double kHalalaBound = 9223372036854775808.0;

// Below this magnitude the binary product amount * 100 is within 1e-6 of
// the decimal value times 100, so away from a half the two round alike.
constexpr double kFastPathLimit = 1e7;
constexpr double kNearHalf = 1e-4;

// The amount's shortest decimal text in fixed notation (the digits that
// read back as the same double), without its sign; none when it does not fit.
using DecimalBuffer = std::array<char, 400>;
std::optional<std::pair<bool, std::string_view>> shortestDecimal(double amount, DecimalBuffer &buffer)
{
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), amount, std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    std::string_view digits(buffer.data(), static_cast<size_t>(written.ptr - buffer.data()));
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    return std::pair<bool, std::string_view>{negative, digits};
}

// Hundredths of the decimal value, rounded half away from zero; none for
// values that cannot be rounded (not finite, or too large to matter).
std::optional<qint64> decimalHalalas(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= kLargestRounded)
        return std::nullopt;
    if (std::fabs(amount) < kFastPathLimit) {
        // Only a value close to half a halala needs its decimal digits.
        const double scaled = std::fabs(amount) * 100;
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > kNearHalf) {
            const qint64 cents = qint64(whole) + (fraction > 0.5 ? 1 : 0);
            return amount < 0 ? -cents : cents;
        }
    }
    DecimalBuffer buffer;
    const auto text = shortestDecimal(amount, buffer);
    if (!text)
        return std::nullopt;
    const auto [negative, digits] = *text;
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);

    qint64 cents = 0;
    for (const char c : whole)
        cents = cents * 10 + (c - '0');
    for (size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // The third decimal decides: 5 or more is at least half a halala.
    if (fraction.size() > 2 && fraction[2] >= '5')
        ++cents;
    return negative ? -cents : cents;
}

// 10^0 .. 10^22, each exact as a double.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits in the amount's text beyond which two of them no longer multiply
// exactly.
constexpr int kMostDigits = 9;

// The amount as digits × 10^-scale from its shortest decimal text; none
// when that text has more than kMostDigits digits ("0." counts its zero),
// too many to multiply exactly.
std::optional<std::pair<qint64, int>> decimalDigits(double amount)
{
    // Found without writing the text (this runs twice for every tax of every
    // cart line): the text has the fewest decimals whose value reads back as
    // the amount. With fewer than ten digits that value is the only one with
    // so many decimals, and it is the integer nearest amount x 10^scale.
    const double magnitude = std::fabs(amount);
    if (!(magnitude < kPowersOfTen[kMostDigits]))
        return std::nullopt; // ten whole digits or more; or not finite
    for (int scale = 0; scale < kMostDigits; ++scale) {
        const double digits = std::nearbyint(magnitude * kPowersOfTen[scale]);
        if (digits >= kPowersOfTen[kMostDigits])
            return std::nullopt; // any text of the amount has ten digits or more
        if (digits / kPowersOfTen[scale] != magnitude)
            continue;
        const qint64 value = qint64(digits);
        return std::pair<qint64, int>{std::signbit(amount) ? -value : value, scale};
    }
    return std::nullopt; // nine decimals or more, after "0." or a whole part
}

} // namespace

double Money::percentOf(double rate, double amount)
{
    const auto r = decimalDigits(rate);
    const auto a = decimalDigits(amount);
    if (!r || !a)
        return rate * amount / 100;
    // One exact integer product (held exactly by a double below 2^53), then
    // one correctly rounded division by an exact power of ten.
    const qint64 product = r->first * a->first;
    const int scale = r->second + a->second + 2;
    if (std::llabs(product) >= (qint64(1) << 53) || scale >= int(kPowersOfTen.size()))
        return rate * amount / 100;
    return double(product) / kPowersOfTen[size_t(scale)];
}

qint64 Money::overflowed(bool up)
{
    qCWarning(lcApp) << "an amount beyond what the till holds stopped at its bound";
    return up ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 Money::halalas(double amount)
{
    if (const auto cents = decimalHalalas(amount))
        return *cents;
    if (!std::isfinite(amount))
        return 0;
    const double scaled = amount * 100;
    // 2^63 is exact as a double; llround beyond it has no defined result.
    if (std::fabs(scaled) >= kHalalaBound)
        return overflowed(scaled > 0);
    return std::llround(scaled);
}

QString Money::text2(double amount)
{
    const auto cents = decimalHalalas(amount);
    if (!cents)
        return QString::number(amount, 'f', 2);
    const qint64 magnitude = *cents < 0 ? -*cents : *cents;
    char text[32];
    char *end = text + sizeof text;
    char *p = end;
    const qint64 fraction = magnitude % 100;
    *--p = char('0' + fraction % 10);
    *--p = char('0' + fraction / 10);
    *--p = '.';
    qint64 whole = magnitude / 100;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (*cents < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

std::optional<double> Money::parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !InputBounds::amount(value) || halalas(value) < 0)
        return std::nullopt;
    return value;
}

std::optional<Money> Money::parse(const QString &text)
{
    const auto value = parseNumber(text);
    return value ? std::optional<Money>(of(*value)) : std::nullopt;
}
