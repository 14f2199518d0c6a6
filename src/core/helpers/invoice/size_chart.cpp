/*
 * Draws a customer's measurements as a chart, from top to bottom: header, garment parts, bar, then
 * the body figure with its labels. render and renderForPaper differ only in the Look and width
 * they hand to draw, which does all the painting. Sizes are given in units and multiplied by the
 * look's scale, so one layout serves both outputs. generateSizeChart wraps the screen version as
 * PNG.
 */
#include "core/helpers/invoice/size_chart.h"

#include <QBuffer>
#include <optional>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include "core/model/tailoring/sizes_model.h"
#include "core/utils/app_localizations.h"
#include "base/app_settings.h"

namespace {

// Units, not pixels: at scale 2 the 5-unit border is 10 pixels wide.
constexpr double chartWidth = 520;
constexpr double border = 5;
constexpr double partsHeight = 80;
constexpr double barHeight = 8;
constexpr double figureHeight = 525;

// The dark pictures: the chart is printed black on white.
QString bodyPicture(const QString &gender)
{
    return AppSettings::assetPath(QStringLiteral("assets/images/models/") +
                                  (gender == QLatin1String("1") ? QString() : QStringLiteral("fe")) +
                                  QStringLiteral("male_dark.png"));
}

QString partPicture(int part, int choice)
{
    return AppSettings::assetPath(QStringLiteral("assets/images/clothes_parts/dark/%1/%2.png").arg(part).arg(choice));
}

// How the chart is drawn: for the screen (smooth, any size), or for thermal
// paper at the printed width (no grey edges to lose to the printer's
// black-or-white dots, and no text below what the printer can make out).
struct Look
{
    double scale = 2.0;
    bool paper = false;
    static constexpr int paperSmallestText = 10; // pixels: 1.25 mm at 203 dpi
};

QFont fontOf(const Look &look, double units, int weight)
{
    QFont font(QStringLiteral("Noto Sans"));
    double pixels = units * look.scale;
    // On paper a small scale cannot shrink text away: 16 units at scale 0.5 would be 8 pixels and
    // becomes 10, and weight 400 is raised to 600.
    if (look.paper) {
        pixels = std::max<double>(pixels, Look::paperSmallestText);
        weight = std::max(weight, 600);
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
    }
    // Qt accepts only pixel sizes above zero, hence the floor of 1 for tiny scales.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Draws the text centred in the box, shrunk until it fits its width (never
// below the smallest size the look allows: on paper it then spills over).
void drawFitted(QPainter &p, const QRectF &box, const QString &text, QFont font, int smallest)
{
    while (font.pixelSize() > smallest && QFontMetricsF(font).horizontalAdvance(text) > box.width())
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    // The box widens by half the excess on each side, so the text stays centred and is not
    // clipped: 100 pixels of text in an 80-pixel box gain 10 left and right.
    const double spill = std::max(0.0, QFontMetricsF(font).horizontalAdvance(text) - box.width()) / 2;
    p.drawText(box.adjusted(-spill, 0, spill, 0), Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void drawPicture(QPainter &p, const QString &path, const QRectF &area)
{
    QImage picture(path);
    // A picture that cannot be loaded leaves its area blank and the rest of the chart is still
    // drawn.
    if (picture.isNull())
        return;
    // Scaled to the largest size that fits without distortion: a 200 × 100 picture in a 260 × 160
    // area becomes 260 × 130, with 15 free above and below.
    const QSizeF fitted = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    p.drawImage(target, picture);
}

} // namespace

namespace SizeChart {

const std::array<QPointF, 14> &labelPositions()
{
    static const std::array<QPointF, 14> positions{{{330, 0}, {120, 0}, {420, 45}, {50, 50}, {355, 165}, {425, 205},
                                                    {45, 210}, {0, 290}, {120, 190}, {360, 245}, {375, 430},
                                                    {100, 335}, {380, 500}, {165, 542}}};
    return positions;
}

QStringList values(const Size &size, const QString &gender)
{
    const SizesModel model = size.sizes.value_or(SizesModel());
    QStringList list = gender == QLatin1String("1") ? model.maleList() : model.femaleList();
    // Padding to maleCount lets a shorter list be read at every label index.
    while (list.size() < SizesModel::maleCount)
        list.append(QString());
    return list;
}

static QImage draw(const Size &size, const QString &gender, const Look &look, std::optional<int> widthPx)
{
    // Settled once here, so the body picture and the list of values follow the same gender.
    const QString figureGender = gender.isEmpty() ? QStringLiteral("1") : gender;
    const double s = look.scale;
    // The label positions were laid out for scale 2.
    const double k = s / 2;
    QFont headerFont = fontOf(look, 24, 400);
    const double headerHeight = QFontMetricsF(headerFont).height() + 10 * s;
    const double inner = chartWidth * s;
    // This sum must hold the same bands that y steps through below; a band added in only one place
    // would push the figure out of the frame or leave a gap.
    const double height = 2 * border * s + headerHeight + partsHeight * s + barHeight * s + figureHeight * s;
    // A given width is used as it is, because rounding up the scaled width could come out one
    // pixel too wide.
    QImage image(QSize(widthPx.value_or(int(std::ceil(inner + 2 * border * s))), int(std::ceil(height))), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, !look.paper);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // The frame.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QRectF outer(0, 0, image.width(), image.height());
    // White painted over black leaves the border as the frame; without a pen no outline alters its
    // thickness.
    p.drawRect(outer);
    p.setBrush(Qt::white);
    const QRectF content = outer.adjusted(border * s, border * s, -border * s, -border * s);
    p.drawRect(content);

    // Header band.
    double y = content.top();
    p.fillRect(QRectF(content.left(), y, inner, headerHeight), Qt::black);
    p.setPen(Qt::white);
    p.setFont(headerFont);
    p.drawText(QRectF(content.left(), y, inner, headerHeight), Qt::AlignCenter,
               QString::fromUtf8("THINGS AND SIZES الاشياء و المقاسات"));
    y += headerHeight;

    // Garment parts, spread evenly.
    const QList<int> parts = size.partChoices.keys();
    // Guards the division by the number of parts. The band keeps its height even when empty, so
    // everything below stays in place.
    if (!parts.isEmpty()) {
        const double slot = inner / parts.size();
        for (int i = 0; i < parts.size(); ++i)
            drawPicture(p, partPicture(parts[i], size.partChoices.value(parts[i])),
                        QRectF(content.left() + slot * i, y, slot, partsHeight * s));
    }
    y += partsHeight * s;
    p.fillRect(QRectF(content.left(), y, inner, barHeight * s), Qt::black);
    y += barHeight * s;

    // Figure with the labels around it.
    const QRectF figure(content.left(), y, inner, figureHeight * s);
    drawPicture(p, bodyPicture(figureGender), figure.adjusted(10 * s, 25 * s, -10 * s, -15 * s));
    const QStringList shown = values(size, figureGender);
    p.setPen(Qt::black);
    const double labelWidth = 70 * s;
    for (int i = 0; i < SizesModel::maleCount; ++i) {
        // At scale 2 the last position, y 542, would start 975.6 pixels below the figure's top.
        // The figure is 1050 high, so the start is held at 958, leaving 92 pixels for the 40-pixel
        // label and the 48-pixel value under it.
        const QPointF at = labelPositions()[size_t(i)];
        // The lowest labels keep their value inside the frame.
        const QPointF topLeft(figure.left() + at.x() * 1.85 * k,
                              std::min(figure.top() + at.y() * 1.8 * k, figure.bottom() - 46 * s));
        // Keeps a label's full width inside the right edge of the figure.
        const double left = std::min(topLeft.x(), figure.right() - labelWidth);
        const QRectF labelBox(left, topLeft.y(), labelWidth, 20 * s);
        drawFitted(p, labelBox, LocaleEx::tr(QString::fromLatin1(SizesModel::maleLabelKeys()[size_t(i)])),
                   fontOf(look, 16, 400), look.paper ? Look::paperSmallestText : 6);
        p.setFont(fontOf(look, 18, 700));
        p.drawText(QRectF(left, labelBox.bottom(), labelWidth, 24 * s), Qt::AlignHCenter | Qt::AlignTop, shown.value(i));
    }
    // The painter must let go of the image before it is returned.
    p.end();
    return image;
}

QImage render(const Size &size, const QString &gender, double scale)
{
    return draw(size, gender, Look{.scale = scale}, std::nullopt);
}

QImage renderForPaper(const Size &size, const QString &gender, int widthPx)
{
    // The divisor is the full width in units, 520 plus both borders: 530 pixels give scale 1, 265
    // give 0.5.
    return draw(size, gender, Look{.scale = widthPx / (chartWidth + 2 * border), .paper = true}, widthPx);
}

} // namespace SizeChart

QByteArray generateSizeChart(const Size &size, const QString &gender)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to tell it from.
    SizeChart::render(size, gender).save(&buffer, "PNG");
    return bytes;
}
