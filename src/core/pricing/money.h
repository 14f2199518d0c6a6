#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

// An amount of money in whole halalas (hundredths). Pricing computes in it;
// records and screens take doubles at their edge (toDouble, of).
//
// The static members are the arithmetic on the doubles at that edge.
// Amounts travel as doubles, and a double such as 1.005 is stored as
// 1.00499999999999989..., so rounding "x * 100" rounds the binary artefact
// (1.00) instead of the amount the cashier typed (1.01). These work on the
// shortest decimal text that reads back as the same double, which is the
// amount as it was written, and round halves away from zero.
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
    // The amount rounded to the halala, half away from zero on its decimal value.
    static Money of(double amount) { return fromHalalas(halalas(amount)); }

    constexpr qint64 inHalalas() const { return _halalas; }
    // The amount as records carry it: one correctly rounded division.
    constexpr double toDouble() const { return double(_halalas) / 100.0; }
    QString text() const { return text2(toDouble()); }

    constexpr Money operator+(Money other) const { return fromHalalas(_halalas + other._halalas); }
    constexpr Money operator-(Money other) const { return fromHalalas(_halalas - other._halalas); }
    constexpr Money operator-() const { return fromHalalas(-_halalas); }
    constexpr Money &operator+=(Money other)
    {
        _halalas += other._halalas;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        _halalas -= other._halalas;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool isZero() const { return _halalas == 0; }
    // part/whole of the amount, rounded towards zero (whole > 0).
    Money share(qint64 part, qint64 whole) const
    {
        return fromHalalas(qint64((__int128(_halalas) * part) / whole));
    }

    // The amount in whole halalas, rounded half away from zero on the decimal
    // value: 1.005 -> 101, 0.125 -> 13, -0.125 -> -13. Every comparison of
    // money goes through it, so 50.10 + 50.20 equals 100.30.
    static qint64 halalas(double amount);

    // The amount rounded to two decimals, half away from zero on the decimal value.
    static double round2(double amount);

    // rate % of amount, as the double nearest the exact decimal product:
    // 15 % of 4.10 is 0.615 (and so 0.62 a halala), where the binary product
    // 15 * 4.1 / 100 is 0.6149999999999999 and would round down.
    static double percentOf(double rate, double amount);

    // Two-decimal text of the rounded amount ("12.50", "-0.13", "0.00").
    static QString text2(double amount);

    // Comparisons of doubles on whole halalas.
    static bool equal(double a, double b) { return halalas(a) == halalas(b); }
    static bool less(double a, double b) { return halalas(a) < halalas(b); }
    static bool greater(double a, double b) { return halalas(a) > halalas(b); }
    static bool isZero(double a) { return halalas(a) == 0; }

private:
    qint64 _halalas = 0;
};
