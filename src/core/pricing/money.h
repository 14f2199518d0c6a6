#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <limits>
#include <optional>

// An amount of money in whole halalas (hundredths). Pricing, the pay rows,
// checkout and the sale records compute and compare in it; doubles appear
// where JSON is written and read (toDouble, of) and text where it is typed
// (parse) and shown (text).
//
// A double such as 1.005 is stored as 1.00499999999999989..., so rounding
// "x * 100" rounds the binary artefact (1.00) instead of the amount as
// written (1.01). The conversions from a double work on the shortest decimal
// text that reads back as the same double, which is the amount as it was
// written, and round halves away from zero.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromHalalas(qint64 halalas)
    {
        Money m;
        m._halalas = halalas;
        return m;
    }
    // The amount rounded to the halala, half away from zero on its decimal
    // value; an amount beyond 64 bits of halalas stops at the nearest bound
    // (logged), one not finite is 0.
    static Money of(double amount) { return fromHalalas(halalas(amount)); }

    constexpr qint64 inHalalas() const { return _halalas; }
    // The amount as records carry it: one correctly rounded division.
    constexpr double toDouble() const { return double(_halalas) / 100.0; }
    QString text() const { return text2(toDouble()); }

    // Checked: a sum beyond what 64 bits of halalas hold stops at the
    // nearest bound and is logged, never wraps round to the other sign.
    // Inputs are bounded where they enter (input_bounds.h), so no cart
    // comes near it.
    constexpr Money operator+(Money other) const { return fromHalalas(add(_halalas, other._halalas)); }
    constexpr Money operator-(Money other) const { return fromHalalas(subtract(_halalas, other._halalas)); }
    constexpr Money operator-() const { return fromHalalas(subtract(0, _halalas)); }
    constexpr Money &operator+=(Money other)
    {
        _halalas = add(_halalas, other._halalas);
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        _halalas = subtract(_halalas, other._halalas);
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return _halalas == 0; }
    // part/whole of the amount, rounded towards zero (whole > 0).
    Money share(qint64 part, qint64 whole) const
    {
        const __int128 result = (__int128(_halalas) * part) / whole;
        if (result > std::numeric_limits<qint64>::max() || result < std::numeric_limits<qint64>::min())
            return fromHalalas(overflowed(result > 0));
        return fromHalalas(qint64(result));
    }

    // The amount in whole halalas, rounded half away from zero on the decimal
    // value: 1.005 -> 101, 0.125 -> 13, -0.125 -> -13 (so Money::of(50.10 +
    // 50.20) equals Money::of(100.30)). Beyond what 64 bits hold it gives
    // the nearest bound (logged); not finite gives 0.
    static qint64 halalas(double amount);

    // rate % of amount, as the double nearest the exact decimal product:
    // 15 % of 4.10 is 0.615 (and so 0.62 a halala), where the binary product
    // 15 * 4.1 / 100 is 0.6149999999999999 and would round down.
    static double percentOf(double rate, double amount);

    // Reads a typed amount: none when it is empty, not a number, negative or
    // beyond what a till takes; else the amount to the halala.
    static std::optional<Money> parse(const QString &text);
    // The same reading for a figure that is no amount (a rate, points): the
    // number as typed.
    static std::optional<double> parseNumber(const QString &text);

    // Two-decimal text of the rounded amount ("12.50", "-0.13", "0.00").
    static QString text2(double amount);

private:
    static constexpr qint64 add(qint64 a, qint64 b)
    {
        qint64 sum = 0;
        return __builtin_add_overflow(a, b, &sum) ? overflowed(b > 0) : sum;
    }
    static constexpr qint64 subtract(qint64 a, qint64 b)
    {
        qint64 difference = 0;
        return __builtin_sub_overflow(a, b, &difference) ? overflowed(b < 0) : difference;
    }
    // The bound an overflowing result stops at (the largest amount when it
    // went up), logged.
    static qint64 overflowed(bool up);

    qint64 _halalas = 0;
};
