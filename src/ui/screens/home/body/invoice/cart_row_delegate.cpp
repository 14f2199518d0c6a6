/*
 * Draws the cells of the cart table, turns taps on them into signals and runs the inline field for
 * price and count. Painting, hit testing and the editor take their rectangles from the same static
 * functions, so what the user sees, taps and types into stays in one place. Painting leans on two
 * caches: text measures and layouts shared by the whole process, and pre-drawn shapes kept by the
 * delegate. rowHeight() wraps with the font and padding that paint() uses, so the height it gives
 * suits the lines drawn. A tap on a field only emits a signal; an editor created later commits on
 * Enter and is abandoned on Escape or when focus moves elsewhere in the window.
 */
#include "ui/screens/home/body/invoice/cart_row_delegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QHash>
#include <QStaticText>
#include <QStyle>
#include <QTextLayout>

#include "base/app_settings.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/cart_model.h"

namespace invoice_panel {

using namespace size_literals;

namespace {

constexpr int maxTextLines = 3;

// Cell fonts here differ only in size; family and weight come from the one text style, so changing
// that style changes measuring and drawing together.
QFont cellFont(double units)
{
    TextStyle style = AppTextStyles::regular_12();
    style.size = Length::sp(units);
    return style.font();
}

// Used both for measuring in rowHeight() and for drawing in drawWrapped(); if the two used
// different fonts, rows would be too low or too high for their text.
QFont wrapFont() { return cellFont(6.5); }
QFont fittedFont() { return cellFont(8); }

// The step from one wrapped line to the next: the font's height plus 15 percent, rounded up. A
// font 10 pixels high gives 11.5, so 12.
int wrapLineHeight()
{
    return int(std::ceil(QFontMetricsF(wrapFont()).height() * 1.15));
}

// Up to three lines of the text broken at words to the width, the last one
// cut with an ellipsis when more would follow.
QStringList wrapLines(const QString &text, const QFont &font, int width)
{
    // Stays empty for empty text or a width of zero or less, so such a cell adds no lines to the
    // row height and drawWrapped() draws nothing.
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font);
    // Each line break in the text starts a new paragraph with its own layout; the line limit runs
    // across all paragraphs together.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size() && lines.size() < maxTextLines; ++p) {
        QTextLayout layout(paragraphs.at(p), font);
        QTextOption option;
        // Breaks between words where it can, but splits a word wider than the column instead of
        // letting it run out of the cell.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's length is read, since it decides how much
            // text the line takes.
            line.setLineWidth(width);
            // True once two lines are stored. The third then gets everything from its start to the
            // end of the text, with later paragraphs joined by spaces: "A\nB\nC\nD" becomes "A",
            // "B", "C D". Text that fits the width is left without an ellipsis.
            if (lines.size() == maxTextLines - 1) {
                // The last line takes the rest, elided.
                const QString rest = paragraphs.at(p).mid(line.textStart())
                    + (p + 1 < paragraphs.size() ? QStringLiteral(" ") + paragraphs.mid(p + 1).join(QLatin1Char(' '))
                                                  : QString());
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
                // Leaves only the inner loop; the outer one stops as well because the line count
                // has now reached the limit.
                break;
            }
            // Trimmed because a line broken at a word keeps the space it was broken at, which
            // would push centred text off centre.
            lines << paragraphs.at(p).mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

// Measures of cell texts, kept between paints: a line added on top moves
// every row on screen, and each is drawn again with texts measured before.
// Only the UI thread paints; the cache is emptied when it grows large.
class Measures
{
public:
    // One object for the whole process, because rowHeight() is static and must find the same
    // entries as the painting code.
    static Measures &instance()
    {
        static Measures measures;
        return measures;
    }

    // Returns a copy of the list, so the caller's lines stay valid even if a later call empties
    // the cache.
    QStringList wrapped(const QString &text, const QFont &font, int width)
    {
        const Key key = keyOf(text, font, width);
        auto it = _wrapped.constFind(key);
        if (it == _wrapped.constEnd()) {
            // The cache is emptied before the insert, so the iterator taken from the insert is
            // still good when it is read below.
            if (_wrapped.size() >= maxEntries)
                _wrapped.clear();
            it = _wrapped.insert(key, wrapLines(text, font, width));
        }
        return *it;
    }

    // The font a single line is drawn in to fit the width, and its text
    // (elided if even the smallest size does not fit).
    struct Fit
    {
        QFont font;
        QString text;
    };
    // The key is built from the font at its requested size, before any shrinking, so the same text
    // asked for in two sizes gets two entries.
    Fit fitted(const QString &text, double units, int width)
    {
        QFont font = cellFont(units);
        const Key key = keyOf(text, font, width);
        auto it = _fitted.constFind(key);
        if (it == _fitted.constEnd()) {
            if (_fitted.size() >= maxEntries)
                _fitted.clear();
            const int advance = QFontMetrics(font).horizontalAdvance(text);
            // The text is too wide: the font shrinks in proportion, but not below 40 percent. At
            // 16 pixels, text 120 wide in a width of 60 gives a scale of 0.5 and a font of 8
            // pixels; text 400 wide stops at 0.4, which is 6.4 and rounds down to 6.
            if (advance > width && advance > 0) {
                const double scale = std::max(0.4, double(width) / double(advance));
                font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
            }
            // Eliding runs for shrunk and unshrunk text alike: it leaves text that fits as it is,
            // and cuts text still too wide at the smallest size.
            it = _fitted.insert(key, Fit{font, QFontMetrics(font).elidedText(text, Qt::ElideRight, width)});
        }
        return *it;
    }

    // One line of text laid out once: drawing it again shapes nothing.
    const QStaticText &line(const QString &text, const QFont &font, Qt::LayoutDirection direction)
    {
        // The painter's text direction changes the layout but the width does not, as the line
        // never wraps. This map is separate from the other two, so a direction number cannot be
        // mistaken for a width.
        const Key key = keyOf(text, font, int(direction)); // the direction in the width's place
        auto it = _lines.find(key);
        if (it == _lines.end()) {
            if (_lines.size() >= maxEntries)
                _lines.clear();
            QStaticText laidOut(text);
            // Without this the text format is detected automatically, and a product name that
            // looks like markup would be drawn as rich text.
            laidOut.setTextFormat(Qt::PlainText);
            QTextOption option;
            option.setTextDirection(direction);
            option.setWrapMode(QTextOption::NoWrap);
            laidOut.setTextOption(option);
            // Lays the text out now for an untransformed painter with this font; drawing with the
            // same font and no scaling or rotation reuses that work.
            laidOut.prepare(QTransform(), font);
            it = _lines.insert(key, laidOut);
        }
        // A reference into the hash, good only until the next insert or clear. drawLine() finishes
        // with it before asking for another line.
        return *it;
    }

private:
    // The limit holds for each of the three maps on its own; one that reaches it is emptied whole,
    // and its entries are measured again as cells are painted.
    static constexpr qsizetype maxEntries = 4096;

    // What makes two measurements the same. A font's size is set either in pixels or in points and
    // the unused one reads as -1, so both are kept to tell fonts apart in either case.
    struct Key
    {
        QString text;
        QString family;
        int width;
        int pixelSize;
        qreal pointSize;
        int weight;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.family, k.width, k.pixelSize, k.pointSize, k.weight);
        }
    };

    static Key keyOf(const QString &text, const QFont &font, int width)
    {
        return Key{text, font.family(), width, font.pixelSize(), font.pointSizeF(), int(font.weight())};
    }

    QHash<Key, QStringList> _wrapped;
    QHash<Key, Fit> _fitted;
    QHash<Key, QStaticText> _lines;
};

// One line in the rect, aligned as drawText would align it, from its laid-out form.
void drawLine(QPainter *painter, const QRect &rect, const QString &text, Qt::Alignment align)
{
    // Direction and font are read from the painter, so callers must set both first: paint() sets
    // the direction, drawWrapped() and drawFitted() the font.
    const Qt::LayoutDirection direction = painter->layoutDirection();
    const QStaticText &laidOut = Measures::instance().line(text, painter->font(), direction);
    const QSizeF size = laidOut.size();
    // Turns leading alignment into a real side: left in a left-to-right layout, right in a
    // right-to-left one. Only the horizontal part is used, as the text is always centred
    // vertically.
    const Qt::Alignment horizontal = QStyle::visualAlignment(direction, align) & Qt::AlignHorizontal_Mask;
    double x = rect.left();
    if (horizontal & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - size.width()) / 2;
    else if (horizontal & Qt::AlignRight)
        x = rect.left() + rect.width() - size.width();
    const double y = rect.top() + (rect.height() - size.height()) / 2;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip); // as drawText, nothing outside the cell
    painter->drawStaticText(QPointF(x, y), laidOut);
    painter->restore();
}

// Centres the block of lines vertically: three lines of 12 pixels in a cell 40 high start 2 pixels
// below its top. The lines come from the cache by the rect's width, so a resized column is wrapped
// anew.
void drawWrapped(QPainter *painter, const QRect &rect, const QString &text, const QColor &color, Qt::Alignment align)
{
    const QFont font = wrapFont();
    const QStringList lines = Measures::instance().wrapped(text, font, rect.width());
    if (lines.isEmpty())
        return;
    const int lineHeight = wrapLineHeight();
    int y = rect.top() + (rect.height() - lineHeight * int(lines.size())) / 2;
    painter->setFont(font);
    painter->setPen(color);
    for (const QString &line : lines) {
        drawLine(painter, QRect(rect.left(), y, rect.width(), lineHeight), line, align);
        y += lineHeight;
    }
}

// One line, the font made smaller until the text fits the width.
void drawFitted(QPainter *painter, const QRect &rect, const QString &text, const QColor &color, Qt::Alignment align,
                double units = 8)
{
    if (text.isEmpty())
        return;
    const Measures::Fit fit = Measures::instance().fitted(text, units, rect.width());
    painter->setFont(fit.font);
    painter->setPen(color);
    drawLine(painter, rect, fit.text, align);
}

// The space kept free at the left and right of a cell. rowHeight() takes it off twice to get the
// same text width that paint() draws in.
int hPad() { return std::max(2, (2_w).rounded()); }

const QAbstractItemView *viewOf(const QStyleOptionViewItem &option)
{
    return qobject_cast<const QAbstractItemView *>(option.widget);
}

} // namespace

// The icon file is loaded once here; paint() checks that the renderer is valid and leaves the cell
// without an icon if it is not.
CartRowDelegate::CartRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      _removeIcon(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/remove.svg"))))
{
}

// Defined in this file because destroying the unique_ptr needs the full QSvgRenderer type, which
// is included above.
CartRowDelegate::~CartRowDelegate() = default;

// The empty space between two rows. It is part of the row's own height: rowHeight() adds it and
// band() takes it off again.
int CartRowDelegate::rowGap()
{
    return std::max(2, (2.5_h).rounded());
}

// The coloured part of a cell, without the gap. Half the gap goes above and the remainder below,
// so an odd gap loses no pixel: 5 splits into 2 and 3.
QRect CartRowDelegate::band(const QRect &cell)
{
    const int gap = rowGap();
    return cell.adjusted(0, gap / 2, 0, -(gap - gap / 2));
}

// The taller of the name and options cells decides the row, but never below the base height, which
// also covers rows with no wrapped text. The widths are whole column widths. Wrapping here fills
// the cache, so paint() at the same widths finds its lines ready.
int CartRowDelegate::rowHeight(const QString &name, int nameWidth, const QString &options, int optionsWidth)
{
    const int base = std::max(20, (19_h).rounded());
    const QFont font = wrapFont();
    const qsizetype lines = std::max(Measures::instance().wrapped(name, font, nameWidth - 2 * hPad()).size(),
                                     Measures::instance().wrapped(options, font, optionsWidth - 2 * hPad()).size());
    return std::max(base, int(lines) * wrapLineHeight() + 2 * std::max(2, (2_h).rounded())) + rowGap();
}

// The minus button sits at the leading end of the count cell, so it is on the right in a
// right-to-left layout.
QRect CartRowDelegate::minusRect(const QRect &cell, Qt::LayoutDirection direction)
{
    const QRect b = band(cell).adjusted(hPad(), 0, -hPad(), 0);
    // Small enough to leave the count its room in a narrow column.
    const int side = std::max(10, std::min({b.height() - 6, (12_h).rounded(), b.width() / 5}));
    // QRect's centre rounds towards the top for an even height, and the 1 makes up for it: in a
    // band from 0 to 19 the centre is 9, so a 12 pixel button spans 4 to 15 with 4 pixels free on
    // both sides.
    const int top = b.center().y() - side / 2 + 1;
    const int inset = 3;
    // right() is the last pixel inside the rect, hence the 1: with right() at 99, an inset of 3
    // and a side of 12, the button spans 85 to 96.
    return direction == Qt::RightToLeft ? QRect(b.right() - inset - side + 1, top, side, side)
                                        : QRect(b.left() + inset, top, side, side);
}

// Mirrors minusRect() at the other end of the cell, taking its top and size from there so that the
// two buttons always match.
QRect CartRowDelegate::plusRect(const QRect &cell, Qt::LayoutDirection direction)
{
    const QRect minus = minusRect(cell, direction);
    const QRect b = band(cell).adjusted(hPad(), 0, -hPad(), 0);
    const int inset = 3;
    return direction == Qt::RightToLeft ? QRect(b.left() + inset, minus.top(), minus.width(), minus.height())
                                        : QRect(b.right() - inset - minus.width() + 1, minus.top(), minus.width(),
                                                minus.height());
}

// The rectangle of the editable field, shared by paint() and updateEditorGeometry() so that the
// editor opens exactly over the drawn value. For columns other than the count it spans the padded
// width.
QRect CartRowDelegate::fieldRect(const QRect &cell, int column, Qt::LayoutDirection direction)
{
    const QRect b = band(cell).adjusted(hPad(), 0, -hPad(), 0);
    const int height = std::min(b.height() - 4, std::max(16, (15_h).rounded()));
    const QRect box(b.left(), b.center().y() - height / 2 + 1, b.width(), height);
    if (column != CartModel::CountColumn)
        return box;
    const QRect minus = minusRect(cell, direction);
    const QRect plus = plusRect(cell, direction);
    // Taking the smaller right edge and the larger left edge finds the space between the buttons
    // in both directions. With buttons at 3 to 14 and 85 to 96 the field runs from 16 to 83, 68
    // pixels wide. In a very narrow column the width is held at 1 rather than going negative.
    const int left = std::min(minus.right(), plus.right()) + 2;
    const int right = std::max(minus.left(), plus.left()) - 2;
    return QRect(left, box.top(), std::max(1, right - left + 1), box.height());
}

void CartRowDelegate::paintBand(QPainter *painter, const QStyleOptionViewItem &option) const
{
    const AppTheme &theme = themeOf(option.widget);
    const QRect b = band(option.rect);
    const QAbstractItemView *view = viewOf(option);
    // Without a view to ask, the cell's own right edge stands in for the viewport's, so the cell
    // counts as the row's right end.
    const int viewWidth = view ? view->viewport()->width() : option.rect.right() + 1;
    const bool leftEnd = option.rect.left() <= 0;
    const bool rightEnd = option.rect.right() >= viewWidth - 1;
    const double radius = (5_r).px();
    QColor fill = theme.primaryColor;
    if (theme.brightness == AppTheme::Brightness::Light)
        fill = AppColors::white().darker(104); // a row stands off the white card
    // Cells in the middle of a row have square corners, so a plain fill is enough and no stamp is
    // stored for them.
    if (!leftEnd && !rightEnd) {
        painter->fillRect(b, fill);
        return;
    }
    // Round only the row's outer ends: draw past the inner side and clip.
    const QString key = QStringLiteral("band/%1/%2/%3").arg(leftEnd).arg(rightEnd).arg(fill.rgba());
    stamp(painter, b, key, [&](QPainter *p) {
        QRectF shape(QPointF(0, 0), QSizeF(b.size()));
        // Moves the inner side out by twice the radius, so its rounded corners fall outside the
        // pixmap and the cell joins its neighbour with a straight edge. A cell that is both ends
        // keeps all four corners.
        if (!leftEnd)
            shape.setLeft(shape.left() - radius * 2);
        if (!rightEnd)
            shape.setRight(shape.right() + radius * 2);
        QPainterPath path;
        path.addRoundedRect(shape, radius, radius);
        p->setRenderHint(QPainter::Antialiasing);
        p->fillPath(path, fill);
    });
}

// Draws a shape once into a pixmap and copies it on later paints. The callback draws in
// coordinates that start at 0,0, not at the cell's position, which lets cells of equal size share
// one stamp. A hit skips the callback, which is why callers put the fill colour they take from the
// theme into the key.
void CartRowDelegate::stamp(QPainter *painter, QRect at, const QString &key,
                            const std::function<void(QPainter *)> &draw) const
{
    if (at.isEmpty())
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QString full = QStringLiteral("%1/%2x%3@%4").arg(key).arg(at.width()).arg(at.height()).arg(ratio);
    auto it = _stamps.constFind(full);
    if (it == _stamps.constEnd()) {
        // The pixmap is sized in device pixels while drawing stays in logical ones: a 40 by 20
        // shape at a ratio of 1.5 gets 60 by 30 pixels and stays sharp.
        QPixmap pixmap((QSizeF(at.size()) * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        draw(&p);
        // Painting has to end before the pixmap is copied into the hash, as a pixmap cannot be
        // shared while a painter is still open on it.
        p.end();
        if (_stamps.size() > 64) // sizes change with the window; keep the recent ones
            _stamps.clear();
        it = _stamps.insert(full, pixmap);
    }
    painter->drawPixmap(at.topLeft(), *it);
}

// Paints the whole cell itself and does not call the base class, so the usual selection and focus
// looks are not drawn. The band goes first, since text and shapes lie on top of it.
void CartRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    paintBand(painter, option);
    const AppTheme &theme = themeOf(option.widget);
    const Qt::LayoutDirection direction = option.direction;
    const QRect b = band(option.rect).adjusted(hPad(), 0, -hPad(), 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool tappable = index.data(CartModel::TappableRole).toBool();
    const QColor textColour = theme.primaryColorDark;
    const QColor linkColour = AppColors::primaryColorLight();
    // Needed before any text is drawn, because drawLine() reads the direction from the painter to
    // align and lay out the text.
    painter->setLayoutDirection(direction);

    switch (index.column()) {
    case CartModel::NameColumn:
        drawWrapped(painter, b, text, linkColour, Qt::AlignLeading);
        break;
    case CartModel::OptionsColumn:
        drawWrapped(painter, b, text, tappable ? linkColour : textColour, Qt::AlignHCenter);
        break;
    case CartModel::BarcodeColumn:
        drawFitted(painter, b, text, textColour, Qt::AlignLeading);
        break;
    case CartModel::UnitColumn:
        drawFitted(painter, b, text, tappable ? linkColour : textColour, Qt::AlignHCenter);
        break;
    case CartModel::PriceColumn: {
        // The box is drawn over the full field, while the text is fitted to a width 4 pixels
        // smaller so that it does not touch the rounded sides.
        const QRect field = fieldRect(option.rect, index.column(), direction);
        stamp(painter, field, QStringLiteral("field/%1").arg(theme.cardColor.rgba()), [&](QPainter *p) {
            p->setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(field.size())), (5_r).px(), (5_r).px());
            p->fillPath(path, theme.cardColor);
        });
        drawFitted(painter, field.adjusted(2, 0, -2, 0), text, textColour, Qt::AlignHCenter);
        break;
    }
    case CartModel::CountColumn: {
        // One rounded background that holds both buttons and the count between them, with a margin
        // of 2 pixels around. It is stamped as a single picture; the number is drawn separately
        // because it changes far more often.
        const QRect capsule = minusRect(option.rect, direction)
                                  .united(plusRect(option.rect, direction))
                                  .adjusted(-2, -2, 2, 2);
        // The buttons where they fall in the capsule, which differs with the direction.
        const QRect minus = minusRect(option.rect, direction).translated(-capsule.topLeft());
        const QRect plus = plusRect(option.rect, direction).translated(-capsule.topLeft());
        const QString key = QStringLiteral("count/%1/%2/%3/%4")
                                .arg(theme.cardColor.rgba())
                                .arg(minus.left())
                                .arg(plus.left())
                                .arg(minus.width());
        stamp(painter, capsule, key, [&](QPainter *p) {
            p->setRenderHint(QPainter::Antialiasing);
            const QRectF whole(QPointF(0, 0), QSizeF(capsule.size()));
            QPainterPath path;
            // A radius of half the height makes both ends full half circles.
            path.addRoundedRect(whole, whole.height() / 2.0, whole.height() / 2.0);
            p->fillPath(path, theme.cardColor);
            for (const QRect &button : {minus, plus}) {
                p->setPen(Qt::NoPen);
                p->setBrush(AppColors::primaryColorAccentLight());
                p->drawEllipse(QRectF(button));
                const QPointF c = QRectF(button).center();
                // Each stroke reaches 26 percent of the button's width from the centre: 5.2 pixels
                // either way on a 20 pixel button. Both buttons get the horizontal stroke, and the
                // plus adds the vertical one.
                const double arm = button.width() * 0.26;
                p->setPen(QPen(AppColors::white(), std::max(1.2, button.width() / 9.0), Qt::SolidLine, Qt::RoundCap));
                p->drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
                if (button == plus)
                    p->drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
            }
        });
        drawFitted(painter, fieldRect(option.rect, index.column(), direction), text, textColour, Qt::AlignHCenter);
        break;
    }
    case CartModel::TotalColumn:
    case CartModel::TaxColumn:
    case CartModel::WithTaxColumn:
        drawFitted(painter, b, text, textColour, Qt::AlignHCenter);
        break;
    case CartModel::RemoveColumn: {
        // In a very low or narrow cell the side can drop to zero or below; stamp() then returns at
        // once because the rect is empty.
        const int side = std::min({b.width(), b.height() - 4, std::max(12, (10_w).rounded())});
        const QRect icon(b.center().x() - side / 2 + 1, b.center().y() - side / 2 + 1, side, side);
        if (_removeIcon && _removeIcon->isValid())
            stamp(painter, icon, QStringLiteral("remove"),
                  [&](QPainter *p) { _removeIcon->render(p, QRectF(QPointF(0, 0), QSizeF(icon.size()))); });
        break;
    }
    default:
        break;
    }
    painter->restore();
}

bool CartRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Reporting the press as handled keeps the view from acting on it, such as by starting an edit
    // of its own.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true; // taps act on release
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return true;
    const QPoint at = mouse->position().toPoint();
    // A tap in the gap between two rows is swallowed without effect, so it cannot hit the wrong
    // product.
    if (!band(option.rect).contains(at))
        return true;
    // The signals carry the line's position in the cart, not the table row: rows run newest first
    // and may be filtered, so the two numbers differ.
    const qsizetype line = index.data(CartModel::LineRole).value<qsizetype>();
    const bool tappable = index.data(CartModel::TappableRole).toBool();
    switch (index.column()) {
    case CartModel::NameColumn:
        Q_EMIT nameTapped(line);
        break;
    case CartModel::OptionsColumn:
        if (tappable)
            Q_EMIT optionsTapped(line);
        break;
    case CartModel::UnitColumn:
        if (tappable)
            Q_EMIT unitTapped(line);
        break;
    case CartModel::RemoveColumn:
        Q_EMIT removeTapped(line);
        break;
    case CartModel::CountColumn:
        // The tap area is 2 pixels larger on each side than the drawn button, the same margin as
        // the capsule. Minus is tested first, and the rest of the cell's band opens the count
        // field.
        if (minusRect(option.rect, option.direction).adjusted(-2, -2, 2, 2).contains(at))
            Q_EMIT minusTapped(line);
        else if (plusRect(option.rect, option.direction).adjusted(-2, -2, 2, 2).contains(at))
            Q_EMIT plusTapped(line);
        else
            Q_EMIT fieldTapped(index);
        break;
    case CartModel::PriceColumn:
        // Passes the index rather than the line, because an editor is opened on a cell of the
        // table.
        Q_EMIT fieldTapped(index);
        break;
    default:
        break;
    }
    return true;
}

QWidget *CartRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    Q_UNUSED(index)
    auto *editor = new QLineEdit(parent);
    // Distinct object names let other code find the field and tell price from count.
    editor->setObjectName(index.column() == CartModel::PriceColumn ? QStringLiteral("cartPriceField")
                                                                    : QStringLiteral("cartCountField"));
    editor->setAlignment(Qt::AlignCenter);
    editor->setFrame(false);
    // The size that drawFitted() starts from, so a value that fits does not change size when its
    // editor opens.
    editor->setFont(fittedFont());
    editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    const AppTheme &theme = themeOf(option.widget);
    editor->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: %4px; padding: 0; }")
                              .arg(theme.cardColor.name(), theme.primaryColorDark.name(),
                                   AppColors::primaryColorAccentLight().name())
                              .arg((5_r).rounded()));
    // Remembers the open field so that dropEditor() can close it and eventFilter() can tell it
    // from one already being closed.
    _editor = editor;
    return editor;
}

void CartRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    // A field opened by a tap starts with its whole text selected.
    line->setText(index.data(Qt::EditRole).toString());
    line->selectAll();
}

// Hands over the typed text unchecked; the model passes it to the cart, which accepts or refuses
// it. The result is not looked at here, as the cell shows the cart's value either way.
void CartRowDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void CartRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    editor->setGeometry(fieldRect(option.rect, index.column(), option.direction));
}

// Closes the open field without committing its text; does nothing when no field is open.
void CartRowDelegate::dropEditor()
{
    if (_editor) {
        QPointer<QLineEdit> editor = _editor;
        // Cleared before the signal, because closing may take the focus from the field. The
        // FocusOut check in eventFilter() then no longer matches, so the field is not dropped and
        // reported a second time.
        _editor.clear();
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

bool CartRowDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(watched);
    if (!editor)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Forgotten first, so that losing focus while closing does not count as abandoning the
            // edit. The commit comes before the close because it reads the text from the field.
            _editor.clear();
            Q_EMIT commitData(editor);
            // NoHint closes the field without moving on to edit a neighbouring cell.
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
        if (key == Qt::Key_Escape) {
            dropEditor();
            Q_EMIT editAbandoned();
            return true;
        }
        // Swallowed because the base class would commit the text and open the next or previous
        // cell for editing.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    if (event->type() == QEvent::FocusOut && editor == _editor) {
        // Leaving the field without Enter changes nothing.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup, such as the field's context menu, keeps
        // the field open with its text; other focus losses abandon the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            dropEditor();
            Q_EMIT editAbandoned();
        }
        // The event still goes on to the line edit for its own focus handling, but not to the base
        // class filter, which would commit the text.
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace invoice_panel
