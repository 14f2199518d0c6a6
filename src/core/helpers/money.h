#pragma once

#include <QString>
#include <optional>

// Money arithmetic on the amounts' decimal values.
//
// Amounts travel as doubles, and a double such as 1.005 is stored as
// 1.00499999999999989..., so rounding "x * 100" rounds the binary artefact
// (1.00) instead of the amount the cashier typed (1.01). Everything here works
// on the shortest decimal text that reads back as the same double, which is
// the amount as it was written, and rounds halves away from zero.
namespace Money {

// The amount in whole halalas (hundredths), rounded half away from zero on the
// decimal value: 1.005 -> 101, 0.125 -> 13, -0.125 -> -13. Every comparison
// of money goes through it, so 50.10 + 50.20 equals 100.30.
qint64 halalas(double amount);

// The amount rounded to two decimals, half away from zero on the decimal value.
double round2(double amount);

// rate % of amount, as the double nearest the exact decimal product:
// 15 % of 4.10 is 0.615 (and so 0.62 a halala), where the binary product
// 15 * 4.1 / 100 is 0.6149999999999999 and would round down.
double percentOf(double rate, double amount);

// Two-decimal text of the rounded amount ("12.50", "-0.13", "0.00").
QString text2(double amount);

// Comparisons on whole halalas.
inline bool equal(double a, double b) { return halalas(a) == halalas(b); }
inline bool less(double a, double b) { return halalas(a) < halalas(b); }
inline bool greater(double a, double b) { return halalas(a) > halalas(b); }
inline bool isZero(double a) { return halalas(a) == 0; }

} // namespace Money
