#pragma once

#include <QSizeF>

// The screen-size adapter. Screens are laid out on a design canvas of
// 760 x 416.812 logical pixels; lengths are written in four units that scale
// with the window:
//   width unit  n x W / 760          height unit  n x H / 416.812
//   radius unit n x min of the two   font unit    n x W / 760
// `ScreenInit` (ui/helper/screen_init.h) feeds the window size in and redraws the
// window when it changes.
class ScreenUtil
{
public:
    static constexpr double designWidth = 760.0;
    static constexpr double designHeight = 416.812;

    // Before any window reports its size the design size is used (factors 1).
    static void setWindowSize(const QSizeF &size);
    static QSizeF windowSize();

    static double scaleWidth();
    static double scaleHeight();
    static double scaleRadius();
    static double scaleText();
};

// A length written in one of the adapter's units, or in plain logical pixels.
// It is evaluated when used, so a widget that keeps a Length follows the
// window when it is rebuilt after a resize.
struct Length
{
    enum class Unit { Px, W, H, R, Sp };

    double value = 0;
    Unit unit = Unit::Px;

    constexpr Length() = default;
    // Plain numbers are logical pixels and are not scaled.
    constexpr Length(double v, Unit u = Unit::Px) : value(v), unit(u) {}

    static constexpr Length w(double n) { return {n, Unit::W}; }
    static constexpr Length h(double n) { return {n, Unit::H}; }
    static constexpr Length r(double n) { return {n, Unit::R}; }
    static constexpr Length sp(double n) { return {n, Unit::Sp}; }

    // Logical pixels at the current window size.
    double px() const;
    int rounded() const;

    bool operator==(const Length &) const = default;
};

// 12_w, 1.5_h, 10_r, 14_sp: the adapter's units as literals.
namespace size_literals {
constexpr Length operator""_w(long double n) { return Length::w(double(n)); }
constexpr Length operator""_w(unsigned long long n) { return Length::w(double(n)); }
constexpr Length operator""_h(long double n) { return Length::h(double(n)); }
constexpr Length operator""_h(unsigned long long n) { return Length::h(double(n)); }
constexpr Length operator""_r(long double n) { return Length::r(double(n)); }
constexpr Length operator""_r(unsigned long long n) { return Length::r(double(n)); }
constexpr Length operator""_sp(long double n) { return Length::sp(double(n)); }
constexpr Length operator""_sp(unsigned long long n) { return Length::sp(double(n)); }
} // namespace size_literals
