/*
 * Turns a box and four corner radii into a closed outline, drawn clockwise from the top edge. The
 * radii are resolved to pixels on each call, so a path built before a resize keeps the old sizes.
 */
#include "ui/resources/app_corners.h"

#include <algorithm>

QPainterPath BorderRadius::roundedPath(const QRectF &r, const BorderRadius &radius)
{
    double tl = radius.topLeft.px(), tr = radius.topRight.px();
    double br = radius.bottomRight.px(), bl = radius.bottomLeft.px();
    // Corners larger than the box allows shrink together (a pill at most):
    // past half a side the arcs would cross and pinch the box.
    double scale = 1;
    // In a 100 x 40 box with four radii of 30, the height gives 40 / 60, so all radii become 20.
    const auto fit = [&scale](double side, double a, double b) {
        if (a + b > side && a + b > 0)
            scale = std::min(scale, side / (a + b));
    };
    fit(r.width(), tl, tr);
    fit(r.width(), bl, br);
    fit(r.height(), tl, bl);
    fit(r.height(), tr, br);
    tl = std::max(0.0, tl * scale);
    tr = std::max(0.0, tr * scale);
    br = std::max(0.0, br * scale);
    bl = std::max(0.0, bl * scale);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Angles count anticlockwise from three o'clock; the sweep of -90 turns clockwise, here from
    // the top to the right side.
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}
