#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>
#include <array>

#include "core/model/tailoring/size.h"

// The printed chart of a made-to-measure line: a header band, the chosen
// garment-part pictures, a bar, and the body figure of the customer's gender
// with the fourteen measurement labels and values placed around it. Black on
// white, drawn off screen; the receipt prints it under the product's line.
namespace SizeChart {

// Where each of the fourteen labels stands on the figure (before the 1.85 x
// 1.8 stretch of the chart), in the order of the male measurements.
const std::array<QPointF, 14> &labelPositions();

// The values under the fourteen labels: the male list for gender "1" (and
// an absent gender), the female list otherwise; positions the list does
// not reach, and absent values, are empty.
QStringList values(const Size &size, const QString &gender);

// The chart at scale 1 is 520 units wide; the image is scale times that
// in pixels. Labels are translated through the current locale texts.
QImage render(const Size &size, const QString &gender, double scale = 2.0);
// The chart for thermal paper, exactly widthPx wide: drawn at that size in
// solid black (no grey edges), every text at least 10 pixels high.
QImage renderForPaper(const Size &size, const QString &gender, int widthPx);

} // namespace SizeChart

// The chart as PNG bytes.
QByteArray generateSizeChart(const Size &size, const QString &gender);
