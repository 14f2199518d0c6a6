/*
 * Paints a product tile straight from the model's roles, so the view needs no widget per tile.
 * paint() works in layers from the bottom up: card and picture, price badge, name and barcode,
 * pin, stock count, and last the hover veil. Later layers cover earlier ones, so their order
 * matters. The currency and the stock switch come from a callback asked at each paint, which lets
 * them change without rebuilding the delegate. A tile without a picture takes its card from
 * plainCard(), which in turn draws on defaultPicture(); both keep their pixmaps in mutable hashes
 * because painting is const.
 */
#include "ui/screens/home/body/products/product_tile_delegate.h"

#include <QAbstractItemView>
#include <QListView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QToolTip>

#include "core/pricing/money.h"
#include "core/model/json_number.h"
#include "core/model/product.h"
#include "base/app_settings.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/products/product_grid_model.h"
#include "ui/widgets/app_text.h"

namespace {

// Up to maxLines lines of text wrapped to width, the last one cut with an ellipsis.
void drawLines(QPainter *p, const QString &text, const QFont &font, const QRectF &box, int maxLines,
               double lineHeight, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignLeading);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    // A lineHeight of 1.3 moves each line down by 1.3 / 1.15, about 1.13 times the font's height;
    // zero or less means the plain font height.
    const double step = lineHeight > 0 ? metrics.height() * lineHeight / 1.15 : metrics.height();
    layout.beginLayout();
    double y = box.top();
    int lines = 0;
    QList<QTextLine> shown;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // The line that breaks a limit has already been created but is neither placed nor kept, so
        // its text counts as left over below. With a font height of 12 and a step of 13.5, lines
        // start at 0, 13.5 and 27 and the third ends at 39: a box 40 high shows three, one 38 high
        // only two. The half pixel forgives rounding.
        if (lines == maxLines || y + metrics.height() > box.bottom() + 0.5) {
            break;
        }
        line.setPosition(QPointF(0, y - box.top()));
        shown.append(line);
        y += step;
        ++lines;
    }
    layout.endLayout();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QTextLine &line = shown[i];
        const bool last = i == shown.size() - 1;
        // Only the last kept line can be cut, and only when characters remain after it; a text
        // that fits exactly is drawn without an ellipsis.
        const bool cut = last && line.textStart() + line.textLength() < text.size();
        if (!cut) {
            line.draw(p, box.topLeft());
            continue;
        }
        // The last shown line carries the rest of the text, cut to fit.
        const QString rest = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, box.width());
        // line.y() counts from the top of the box, so the box's own top is added back. The
        // remaining text was passed through simplified() first, which turns line breaks into
        // blanks and keeps it on this one line.
        QRectF lineBox(box.left(), box.top() + line.y(), box.width(), metrics.height());
        p->setFont(font);
        p->drawText(lineBox, int(Qt::AlignLeading | Qt::AlignVCenter), rest);
    }
}

} // namespace

ProductTileDelegate::ProductTileDelegate(std::function<Look()> look, QObject *parent)
    : QStyledItemDelegate(parent), _look(std::move(look))
{
}

QString ProductTileDelegate::priceText(const std::optional<QString> &currency, double price)
{
    const QString amount = Money::text2(price);
    // Without a currency the amount stands alone, with no leading blank.
    return currency ? *currency + QLatin1Char(' ') + amount : amount;
}

QRect ProductTileDelegate::pinRect(const QRect &rect, Qt::LayoutDirection direction)
{
    // The lower limits keep the pin at least 12 pixels wide and 3 from the edges, however small
    // the scaled lengths get. In a rect 100 wide starting at 0, a side of 14 and a gap of 5 put
    // the pin at x = 5, or at x = 81 when mirrored for right to left.
    const int side = std::max(12, Length::r(14).rounded());
    const int gap = std::max(3, Length::r(5).rounded());
    const QRect logical(rect.left() + gap, rect.top() + gap, side, side);
    return QStyle::visualRect(direction, rect, logical);
}

QPixmap ProductTileDelegate::defaultPicture(const QSize &size) const
{
    // Width goes in the upper 32 bits and height in the lower, so 100 by 60 and 60 by 100 get
    // different keys.
    const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
    auto it = _defaults.find(key);
    if (it != _defaults.end())
        return *it;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(AppSettings::assetPath(QStringLiteral("assets/images/default_product.svg")));
    if (svg.isValid()) {
        QPainter p(&pixmap);
        // The drawing keeps its proportions inside 80 % of the picture. For 100 by 60 that is a
        // box of 80 by 48: a square drawing becomes 48 by 48 and is centred at (26, 6).
        const QSizeF fitted = QSizeF(svg.defaultSize()).scaled(QSizeF(size) * 0.8, Qt::KeepAspectRatio);
        const QRectF target((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        svg.render(&p, target);
    }
    // The pixmap is stored even when the SVG could not be loaded; it is then fully transparent,
    // and the file is not tried again for this size.
    _defaults.insert(key, pixmap);
    return pixmap;
}

// The reference points into _cards, and a later call may clear or rehash that table. Use it at
// once, as paint() does, and don't keep it.
const QPixmap &ProductTileDelegate::plainCard(const QSizeF &size, const QColor &color, double ratio) const
{
    // Colour and device ratio are part of the key, so a change of theme or a move to a screen of
    // another density draws a new card instead of reusing the old one.
    const QString key = QStringLiteral("%1x%2@%3 %4").arg(size.width()).arg(size.height()).arg(ratio).arg(color.rgba());
    auto it = _cards.find(key);
    if (it != _cards.end())
        return *it;
    if (_cards.size() > 16) // sizes of the windows gone by
        _cards.clear();
    // The pixmap is sized in device pixels: 100 by 140 at a ratio of 1.5 gives 150 by 210. Once
    // the ratio is set, the painter takes logical coordinates, so the drawing below uses the
    // unscaled size.
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixmap is copied
        // into the hash.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(QPointF(0, 0), size);
        const double radius = Length::r(AppCorners::sm).px();
        QPainterPath card;
        card.addRoundedRect(tile, radius, radius);
        p.fillPath(card, color);
        p.setClipPath(card);
        // This five eighths split must match the one in paint(), or the default picture and the
        // text below it would no longer line up. The clip rounds the picture's upper corners.
        const QRectF picture(0, 0, size.width(), size.height() * 5 / 8);
        p.drawPixmap(picture.topLeft(), defaultPicture(picture.size().toSize()));
    }
    return *_cards.insert(key, pixmap);
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The tile fills the view's grid cell when one is set; any other view gets the fixed fallback
    // size.
    if (const auto *view = qobject_cast<const QListView *>(option.widget); view && view->gridSize().isValid())
        return view->gridSize();
    return {100, 140};
}

void ProductTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = themeOf(option.widget);
    // An empty std::function would throw when called, so a missing callback gives the default
    // look: no currency and no stock count.
    const Look look = _look ? _look() : Look{};
    const Qt::LayoutDirection dir = option.direction;
    // Takes a rect laid out for left to right and mirrors it inside the tile when the direction is
    // right to left. The result is in whole pixels, since QStyle works on QRect.
    const auto visual = [&](const QRectF &tile, const QRectF &logical) {
        return QRectF(QStyle::visualRect(dir, tile.toRect(), logical.toRect()));
    };
    const int margin = std::max(2, Length::w(2).rounded());
    // Each tile gives up at least 2 pixels per side, which leaves 4 or more between neighbours.
    const QRectF tile = QRectF(option.rect).adjusted(margin, margin, -margin, -margin);
    const double radius = Length::r(AppCorners::sm).px();

    // The view uses the same painter for its other tiles, so the pen, font and opacity set below
    // must be undone by the restore() at the end. An early return in between would have to restore
    // it too.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(tile, radius, radius);

    // Picture: the upper five eighths.
    const QRectF picture(tile.left(), tile.top(), tile.width(), tile.height() * 5 / 8);
    const QImage image = index.data(ProductGridModel::ImageRole).value<QImage>();
    if (!image.isNull()) {
        // The card is filled first so that transparent parts of an image show the theme's colour.
        p->fillPath(card, theme.primaryColor);
        p->save();
        p->setClipPath(card);
        // The image is scaled to cover the picture area and its middle is shown. An image of 200
        // by 200 for an area of 100 by 60 becomes 100 by 100, and an offset of (0, 20) drops 20
        // rows above and below. The inner save() and restore() keep the clip away from the layers
        // that follow.
        const QImage cover = image.scaled(picture.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                          Qt::SmoothTransformation);
        const QPointF offset((cover.width() - picture.width()) / 2, (cover.height() - picture.height()) / 2);
        p->drawImage(picture, cover, QRectF(offset, picture.size()));
        p->restore();
    } else {
        const double ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        p->drawPixmap(tile.topLeft(), plainCard(tile.size(), theme.primaryColor, ratio));
    }

    // Price badge at the picture's bottom end.
    const QString price = priceText(look.currency, index.data(ProductGridModel::PriceRole).toDouble());
    QFont priceFont = TextStyle::fontOf(9, 700);
    // The extra family goes first, so the sign is looked up there before the usual font is tried.
    if (price.contains(AppText::riyalSign))
        priceFont.setFamilies({QStringLiteral("Riyal"), priceFont.family()});
    const QFontMetricsF pm(priceFont);
    const double pad = 3;
    const double maxBadge = picture.width() - 2 * pad;
    double badgeWidth = pm.horizontalAdvance(price) + 2 * pad + 2;
    // A price too wide for the picture shrinks its font in proportion. With a picture 80 wide the
    // badge may take 74; a text of 92 would need 100, so the font goes down to 74 % of its size.
    if (badgeWidth > maxBadge) { // scaled down to fit
        priceFont.setPointSizeF(priceFont.pointSizeF() * maxBadge / badgeWidth);
        badgeWidth = maxBadge;
    }
    // Measured again after the scaling, so that the badge's height follows the smaller font.
    const QFontMetricsF fitted(priceFont);
    const double badgeHeight = fitted.height() + 2;
    const QRectF badgeLogical(tile.right() - pad - badgeWidth - tile.left() + tile.left(),
                              picture.bottom() - pad - badgeHeight, badgeWidth, badgeHeight);
    const QRectF badge = visual(tile, badgeLogical);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, badgeHeight / 3, badgeHeight / 3);
    p->fillPath(badgePath, AppColors::deepYellow());
    p->setFont(priceFont);
    p->setPen(QColor(0x1b, 0x1b, 0x1b));
    p->drawText(badge, int(Qt::AlignCenter), price);

    // Name (three lines) and barcode: the lower three eighths.
    const double inset = std::max(3.0, Length::w(3).px());
    const QRectF text = QRectF(tile.left() + inset, picture.bottom() + 2, tile.width() - 2 * inset,
                               tile.bottom() - picture.bottom() - 4);
    const QFont barcodeFont = TextStyle::fontOf(8);
    const double barcodeHeight = QFontMetricsF(barcodeFont).height();
    p->setPen(theme.primaryColorDark);
    // The name gets what is left above the barcode, so on a low tile drawLines() may show fewer
    // than three lines.
    drawLines(p, index.data(Qt::DisplayRole).toString(), TextStyle::fontOf(11),
              text.adjusted(0, 0, 0, -barcodeHeight), 3, 1.3, dir);
    p->setFont(barcodeFont);
    QColor barcodeColor = theme.primaryColorDark;
    barcodeColor.setAlphaF(0.75);
    p->setPen(barcodeColor);
    const QString barcode = index.data(ProductGridModel::BarcodeRole).toString();
    p->drawText(QRectF(text.left(), text.bottom() - barcodeHeight, text.width(), barcodeHeight),
                int(Qt::AlignLeading | Qt::AlignVCenter),
                QFontMetricsF(barcodeFont).elidedText(barcode, Qt::ElideRight, text.width()));

    // Pin at the top start, while pinned or hovered.
    const bool pinned = index.data(ProductGridModel::PinnedRole).toBool();
    if (pinned || (option.state & QStyle::State_MouseOver)) {
        // Loaded when a pin is first drawn and shared from then on. As a local static it is
        // created after the application object, which a QPixmap needs.
        static const QPixmap pin(AppSettings::assetPath(QStringLiteral("assets/icons/pin.png")));
        const QRect at = pinRect(tile.toRect(), dir);
        if (!pinned)
            p->setOpacity(0.6);
        p->drawPixmap(at, pin);
        // Back to full opacity for the stock count and the veil.
        p->setOpacity(1);
    }

    // Count in stock at the top end.
    if (look.showStock) {
        // The role carries an untyped pointer, so this cast holds only while the model puts a
        // const Product pointer there. A null one skips the count.
        const auto *product = static_cast<const Product *>(index.data(ProductGridModel::ProductRole).value<const void *>());
        if (product) {
            const QString count = QString::number(product->availableCount);
            const QFont stockFont = TextStyle::fontOf(9, 700);
            const QFontMetricsF sm(stockFont);
            const double w = sm.horizontalAdvance(count) + 8;
            const double g = std::max(3.0, Length::r(5).px());
            const QRectF logical(tile.right() - g - w, tile.top() + g, w, sm.height() + 2);
            const QRectF box = visual(tile, logical);
            QPainterPath path;
            path.addRoundedRect(box, 4, 4);
            p->fillPath(path, QColor(0, 0, 0, 110));
            p->setFont(stockFont);
            // Zero and negative counts are red, one and above green.
            p->setPen(product->availableCount < 1 ? AppColors::accentRed() : AppColors::greenLight());
            p->drawText(box, int(Qt::AlignCenter), count);
        }
    }

    if (option.state & QStyle::State_MouseOver) {
        QColor veil = theme.primaryColorDark;
        // 18 of 255 is about 7 %, a light tint over everything drawn so far.
        veil.setAlpha(18);
        p->fillPath(card, veil);
    }
    p->restore();
}

bool ProductTileDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Only the pin has a tooltip of its own, naming what a click would do: "unpin" on a pinned
    // product, "pin" otherwise. The rest of the tile is left to the base class.
    if (event && event->type() == QEvent::ToolTip && pinRect(option.rect, option.direction).contains(event->pos())) {
        const bool pinned = index.data(ProductGridModel::PinnedRole).toBool();
        QToolTip::showText(event->globalPos(),
                           AppLocalizations::of(view)->translate(pinned ? QStringLiteral("unpin") : QStringLiteral("pin")),
                           view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
