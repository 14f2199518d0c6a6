#pragma once

#include <QPainterPath>
#include <QRectF>

#include "ui/helper/screen_util.h"

// Corner radii of the four corners of a box.
struct BorderRadius
{
    Length topLeft, topRight, bottomRight, bottomLeft;

    static BorderRadius all(Length radius) { return {radius, radius, radius, radius}; }
    static BorderRadius zero() { return all(Length(0)); }
    // The outline of a box with these corners, in logical pixels.
    static QPainterPath roundedPath(const QRectF &r, const BorderRadius &radius);
    bool operator==(const BorderRadius &) const = default;
};

// Corner sizes in radius units: each size has a radius member and a border
// member that rounds all four corners with it.
class AppCorners
{
public:
    static constexpr double sm = 5;
    static constexpr double med = 8;
    static constexpr double lg = 10;
    static constexpr double xlg = 10; // the same as lg
    static constexpr double xxxl = 20;

    static Length smRadius() { return Length::r(sm); }
    static Length medRadius() { return Length::r(med); }
    static Length lgRadius() { return Length::r(lg); }
    static Length xlgRadius() { return Length::r(xlg); }
    static Length xxxlRadius() { return Length::r(xxxl); }

    static BorderRadius smBorder() { return BorderRadius::all(smRadius()); }
    static BorderRadius medBorder() { return BorderRadius::all(medRadius()); }
    static BorderRadius lgBorder() { return BorderRadius::all(lgRadius()); }
    static BorderRadius xlgBorder() { return BorderRadius::all(xlgRadius()); }
    static BorderRadius xxxlBorder() { return BorderRadius::all(xxxlRadius()); }
};
