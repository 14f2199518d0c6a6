/*
 * Shows one picture, from the network, an asset or a placeholder, in a box whose size the widget
 * fixes itself. The constructor picks the source and sets _shown; build() turns that state into a
 * fixed size, and painting draws by the same state. A fetched picture arrives later through a
 * callback that changes _shown and sizes the box again. The picture is drawn on a separate
 * transparent canvas first, so that a tint colours its pixels and not the background.
 */
#include "ui/widgets/app_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QUrl>
#include <cmath>

#include "base/app_settings.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/network_image_cache.h"

namespace {
// Where a picture of `source` size lands in `area` under the fit, centred.
QRectF fitted(const QSizeF &source, const QSizeF &area, BoxFit fit)
{
    // An empty source would divide by zero below, so the whole area is returned.
    if (source.isEmpty() || area.isEmpty())
        return QRectF(QPointF(0, 0), area);
    // A 200 x 100 picture in a 100 x 100 area has sx 0.5 and sy 1: Contain takes the smaller and
    // gives 100 x 50 at (0, 25), Cover takes the larger and gives 200 x 100 at (-50, 0),
    // overhanging both sides.
    const double sx = area.width() / source.width();
    const double sy = area.height() / source.height();
    QSizeF size = source;
    switch (fit) {
    case BoxFit::Fill: size = area; break;
    case BoxFit::Contain: size = source * std::min(sx, sy); break;
    case BoxFit::Cover: size = source * std::max(sx, sy); break;
    case BoxFit::FitWidth: size = source * sx; break;
    case BoxFit::FitHeight: size = source * sy; break;
    case BoxFit::None: break;
    case BoxFit::ScaleDown: size = source * std::min(1.0, std::min(sx, sy)); break;
    }
    return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

std::unique_ptr<QSvgRenderer> loadSvg(const QString &path)
{
    auto renderer = std::make_unique<QSvgRenderer>(AppSettings::assetPath(path));
    if (!renderer->isValid())
        return nullptr;
    return renderer;
}

void tint(QImage &image, const QColor &colour)
{
    QPainter painter(&image);
    // SourceIn keeps the alpha already in the image and replaces the colour, so an opaque picture
    // becomes one flat colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
}
} // namespace

AppImage::AppImage(AppImageOptions options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    if (_options.image.has_value())
        startNetwork();
    else if (!_options.imagePath.isEmpty())
        loadAsset();
    build();
}

// Defined here because unique_ptr needs the complete QSvgRenderer to delete it, and the header
// only declares that class.
AppImage::~AppImage() = default;

// The match is case-sensitive: a path ending in ".SVG" is loaded as a raster.
bool AppImage::isVectorPath(const QString &path) { return path.endsWith(QLatin1String(".svg")); }

bool AppImage::showsVector() const { return _shown == Shown::Asset && _svg != nullptr; }

void AppImage::loadAsset()
{
    _shown = Shown::Asset;
    if (isVectorPath(_options.imagePath)) {
        _svg = loadSvg(_options.imagePath);
        if (_svg)
            return;
    } else {
        _raster = QImage(AppSettings::assetPath(_options.imagePath));
        if (!_raster.isNull())
            return;
    }
    // A missing asset shows the placeholder inside the box.
    _shown = Shown::Placeholder;
}

void AppImage::startNetwork()
{
    _shown = Shown::Loading;
    // Stays true after a failure, so that paintEvent() can tell a failed fetch from a missing
    // asset.
    _networkRequested = true;
    const QUrl url(*_options.image);
    const QImage ready = NetworkImageCache::instance().cached(url);
    if (!ready.isNull()) {
        _raster = ready;
        _shown = Shown::Network;
        return;
    }
    // The height rule depends on _shown, so the state is set before build() runs.
    NetworkImageCache::instance().fetch(url, this, [this](const QImage &image) {
        _raster = image;
        _shown = image.isNull() ? Shown::Placeholder : Shown::Network;
        build();
        update();
    });
}

// The sizing in build() and the drawing both take their margins from here, so the space reserved
// and the space drawn in agree.
QMargins AppImage::effectivePadding() const
{
    const bool placeholderOnly = !_options.image.has_value() && _options.imagePath.isEmpty();
    if (_shown == Shown::Placeholder && (placeholderOnly || !_options.padding)) {
        // The placeholder box: 5 width units unless padding is given.
        if (!_options.padding) {
            const int p = Length::w(5).rounded();
            return {p, p, p, p};
        }
    }
    return _options.padding.value_or(QMargins());
}

QSizeF AppImage::intrinsicSize() const
{
    switch (_shown) {
    case Shown::Asset:
        if (_svg)
            return _svg->defaultSize();
        return _raster.size();
    case Shown::Network:
        return _raster.size();
    case Shown::Placeholder:
        // Loaded on first need and then kept, hence the cast in a const method. If loading fails
        // the pointer stays null, the size falls back to a square, and the next call tries again.
        if (!_placeholderSvg)
            const_cast<AppImage *>(this)->_placeholderSvg = loadSvg(_options.placeholder);
        return _placeholderSvg ? QSizeF(_placeholderSvg->defaultSize()) : QSizeF(1, 1);
    case Shown::Loading:
        return {1, 1};
    }
    return {1, 1};
}

void AppImage::build()
{
    const double width = Length::w(_options.width).px();
    const QMargins padding = effectivePadding();
    double height = 0;
    switch (_shown) {
    case Shown::Placeholder:
        if (_options.height) {
            height = Length::w(*_options.height).px(); // the placeholder box scales its height by width
        } else {
            const QSizeF s = intrinsicSize();
            // The height follows the picture's proportions inside the padding: width 100 with 10
            // on every side leaves 80, a 40 x 20 picture then needs 80 * 20 / 40 = 40, and the
            // padding makes it 60.
            const double inner = std::max(0.0, width - padding.left() - padding.right());
            height = (s.width() > 0 ? inner * s.height() / s.width() : inner) + padding.top() + padding.bottom();
        }
        break;
    case Shown::Loading:
        // The same rule as for Network, so the box does not jump when the picture arrives.
        height = _options.height ? Length::h(*_options.height).px() : width;
        break;
    case Shown::Network:
        height = _options.height ? Length::h(*_options.height).px() : width;
        break;
    case Shown::Asset: {
        if (_options.height) {
            height = Length::h(*_options.height).px();
        } else {
            const QSizeF s = intrinsicSize();
            const double inner = std::max(0.0, width - padding.left() - padding.right());
            height = (s.width() > 0 ? inner * s.height() / s.width() : inner) + padding.top() + padding.bottom();
        }
        break;
    }
    }
    setFixedSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
    update();
}

QImage AppImage::renderPicture(const QSize &area, QRectF *placed) const
{
    QImage canvas(area, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (area.isEmpty())
        return canvas;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);

    std::optional<QColor> tintColour;
    const bool rtlMirror = _options.matchTextDirection && layoutDirection() == Qt::RightToLeft;
    QRectF target;
    if (_shown == Shown::Placeholder) {
        // intrinsicSize() also loads the placeholder, so it has to run before _placeholderSvg is
        // tested.
        target = fitted(intrinsicSize(), area, BoxFit::Contain);
        if (_placeholderSvg)
            _placeholderSvg->render(&painter, target);
        tintColour = AppColors::textColor();
    } else if (_svg) {
        target = fitted(intrinsicSize(), area, _options.boxFit);
        // Moving by the width and then flipping sends x to width - x, so 30 in a width of 100
        // lands at 70. The target is centred, so its rectangle is the same after mirroring and can
        // be reported as it is.
        if (rtlMirror) {
            painter.translate(area.width(), 0);
            painter.scale(-1, 1);
        }
        _svg->render(&painter, target);
        tintColour = _options.color;
    } else if (!_raster.isNull()) {
        target = fitted(_raster.size(), area, _options.boxFit);
        painter.drawImage(target, _raster);
        // Network pictures share this branch but keep their own colours.
        if (_shown == Shown::Asset)
            tintColour = _options.color;
    }
    // Ended here because tint() opens its own painter on the same canvas, and an image takes one
    // painter at a time.
    painter.end();
    if (tintColour)
        tint(canvas, *tintColour);
    if (placed)
        *placed = target;
    return canvas;
}

QRectF AppImage::pictureRect() const
{
    // Draws the whole picture just to learn its rectangle, so a call costs about as much as a
    // paint. An empty inner area leaves the rectangle empty.
    const QRect inner = rect().marginsRemoved(effectivePadding());
    QRectF placed;
    renderPicture(inner.size(), &placed);
    return placed.translated(inner.topLeft());
}

void AppImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool placeholderOnly = !_options.image.has_value() && _options.imagePath.isEmpty();

    // A missing asset does not come in here: its placeholder goes through the rounded or circular
    // clip below.
    if (placeholderOnly || (_shown == Shown::Placeholder && _networkRequested)) {
        // The placeholder picture alone, in a square-cornered box.
        painter.fillRect(rect(), _options.backgroundColor);
        const QRect inner = rect().marginsRemoved(effectivePadding());
        painter.drawImage(inner.topLeft(), renderPicture(inner.size(), nullptr));
        return;
    }

    const double radius = _options.radius.value_or(0);
    QPainterPath shape;
    if (_options.circle)
        shape.addEllipse(QRectF(rect()));
    else
        shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(shape);
    painter.fillPath(shape, _options.backgroundColor);

    if (_shown == Shown::Loading) {
        const double side = Length::w(_options.width).px();
        const double corner = Length::r(10).px();
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, side, side), corner, corner);
        painter.fillPath(box, _options.backgroundColor);
        return;
    }

    const QRect inner = rect().marginsRemoved(effectivePadding());
    QPainterPath innerClip;
    innerClip.addRoundedRect(QRectF(inner), radius, radius);
    // Intersecting keeps the outer shape in force, so a circle still cuts the picture inside the
    // padding.
    painter.setClipPath(innerClip, Qt::IntersectClip);
    painter.drawImage(inner.topLeft(), renderPicture(inner.size(), nullptr));
}

void AppImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (_options.onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _options.onTap();
        return;
    }
    BuildableWidget::mouseReleaseEvent(event);
}
