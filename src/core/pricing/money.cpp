#include "core/pricing/money.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <string_view>

namespace {

// Beyond this magnitude a double has no hundredths left to round, and the
// halala count would no longer fit comfortably in 64 bits.
constexpr double kLargestRounded = 1e15;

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

// The amount as digits × 10^-scale from its shortest decimal text; none
// when it has too many digits to multiply exactly.
std::optional<std::pair<qint64, int>> decimalDigits(double amount)
{
    if (!std::isfinite(amount))
        return std::nullopt;
    DecimalBuffer buffer;
    const auto text = shortestDecimal(amount, buffer);
    if (!text)
        return std::nullopt;
    const auto [negative, digits] = *text;
    qint64 value = 0;
    int scale = 0;
    bool afterPoint = false;
    int count = 0;
    for (const char c : digits) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (++count > 9)
            return std::nullopt; // beyond what two of them multiply into exactly
        value = value * 10 + (c - '0');
        scale += afterPoint ? 1 : 0;
    }
    return std::pair<qint64, int>{negative ? -value : value, scale};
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
    if (std::llabs(product) >= (qint64(1) << 53) || scale > 22)
        return rate * amount / 100;
    return double(product) / std::pow(10.0, scale);
}

qint64 Money::halalas(double amount)
{
    if (const auto cents = decimalHalalas(amount))
        return *cents;
    return std::isfinite(amount) ? std::llround(amount * 100) : 0;
}

double Money::round2(double amount)
{
    if (const auto cents = decimalHalalas(amount))
        return static_cast<double>(*cents) / 100.0; // one correctly rounded division
    return amount;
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
