#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/helper/rebuild.h"

class QSvgRenderer;

// How a picture fills its space.
enum class BoxFit { Cover, Contain, Fill, FitWidth, FitHeight, None, ScaleDown };

struct AppImageOptions
{
    std::optional<QString> image;  // network address; when present (even empty) the picture is fetched
    QString imagePath;             // asset path, used when `image` is absent
    double width = 20;             // in width units
    std::optional<double> height;  // in height units (the placeholder box uses width units)
    BoxFit boxFit = BoxFit::Cover;
    std::optional<double> radius;  // logical pixels, not scaled
    bool circle = false;
    std::optional<QMargins> padding;
    QString placeholder = QStringLiteral("assets/images/default_product.svg");
    std::optional<QColor> color;   // tint of asset pictures
    QColor backgroundColor = Qt::transparent;
    std::function<void()> onTap;
    bool matchTextDirection = false; // vector assets mirrored right to left
};

// The shared picture widget: a network picture (through the image cache) or
// an asset (vector ".svg" or raster), in a box of a scaled width with
// optional height, background, rounded corners or a circle, and padding.
// While a network picture loads a plain box stands in; when there is nothing
// to show or loading fails, the placeholder picture does.
class AppImage : public BuildableWidget
{
    Q_OBJECT
public:
    enum class Shown { Placeholder, Asset, Loading, Network };

    explicit AppImage(AppImageOptions options, QWidget *parent = nullptr);
    ~AppImage() override;

    const AppImageOptions &options() const { return _options; }
    Shown shown() const { return _shown; }
    // Whether an asset path is drawn as a vector picture.
    static bool isVectorPath(const QString &path);
    bool showsVector() const;
    // The picture's fitted rectangle inside the widget, for checks.
    QRectF pictureRect() const;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void loadAsset();
    void startNetwork();
    QSizeF intrinsicSize() const;
    QImage renderPicture(const QSize &area, QRectF *placed) const;
    QMargins effectivePadding() const;

    AppImageOptions _options;
    Shown _shown = Shown::Placeholder;
    std::unique_ptr<QSvgRenderer> _svg;           // asset or placeholder vector
    std::unique_ptr<QSvgRenderer> _placeholderSvg;
    QImage _raster;                                // asset raster or network picture
    bool _networkRequested = false;
};
