/*
 * Paints the cart table's labels and clear icon using geometry read from CartTableView, so the two
 * widgets line up without sharing a layout. columnRect is the base: shownLabel cuts a label to it
 * and clearRect places the icon in it. Painting and the tap test both read clearRect, so the icon
 * and its hit area move together. A resized table section triggers a repaint. A tap on the icon is
 * only signalled; nothing here changes the cart.
 */
#include "ui/screens/home/body/invoice/cart_table_header.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

#include "base/app_settings.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/cart_model.h"
#include "ui/screens/home/body/invoice/cart_table_view.h"

namespace invoice_panel {

using namespace size_literals;

// The table must not be null: its header is used right here, and its columns are read at each
// paint and tap. It is not owned, so it has to live as long as this widget is in use.
CartTableHeader::CartTableHeader(CartTableView *table, QWidget *parent)
    : QWidget(parent), _table(table),
      _clearIcon(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/remove.svg"))))
{
    setObjectName(QStringLiteral("cartTableHeader"));
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
}

// Defined here, where QSvgRenderer is a complete type; the unique_ptr in the header only sees a
// forward declaration and could not delete it.
CartTableHeader::~CartTableHeader() = default;

QString CartTableHeader::labelKey(int column)
{
    switch (column) {
    case CartModel::BarcodeColumn: return QStringLiteral("barcode");
    case CartModel::NameColumn: return QStringLiteral("product");
    case CartModel::OptionsColumn: return QStringLiteral("options");
    case CartModel::UnitColumn: return QStringLiteral("unit");
    case CartModel::PriceColumn: return QStringLiteral("thePrice");
    case CartModel::CountColumn: return QStringLiteral("count");
    case CartModel::TotalColumn: return QStringLiteral("total");
    case CartModel::TaxColumn: return QStringLiteral("tax");
    case CartModel::WithTaxColumn: return QStringLiteral("withTax");
    default: return {};
    }
}

// The font must stay the same as in shownLabel and paintEvent, or the height and the ellipsis
// would be measured for other text than is drawn. With the Fixed vertical policy this height is
// the one the header gets.
QSize CartTableHeader::sizeHint() const
{
    TextStyle style = AppTextStyles::regular_12();
    style.size = 8_sp;
    return {100, QFontMetrics(style.font()).height() + 4};
}

QRect CartTableHeader::columnRect(int column) const
{
    if (_table->isVisible()) {
        // The table's columns, mapped into this widget (same width, same direction).
        const int x = _table->columnViewportPosition(column);
        const QPoint origin = mapFromGlobal(_table->viewport()->mapToGlobal(QPoint(x, 0)));
        return QRect(origin.x(), 0, _table->columnWidth(column), height());
    }
    // Behind the empty cart's picture the table is not laid out (it keeps
    // the size it had when last shown, or none): its columns, shared out as
    // the table shares them, over this header's own width.
    const int width = this->width();
    // Truncates as CartTableView::layoutColumns does. Outside full-pay mode at width 410, options
    // and unit get 57 each (57.4), price, count and total 61 each (61.5), remove 20 (20.5); that
    // uses 317 and leaves the name 93.
    const auto share = [&](int c) { return int(_table->columnShare(c) * width); };
    int used = 0;
    for (int c = 0; c < CartModel::ColumnCount; ++c)
        if (c != CartModel::NameColumn)
            used += share(c);
    int x = 0;
    for (int c = 0; c < CartModel::ColumnCount; ++c) {
        if (_table->isColumnHidden(c))
            continue;
        const int w = c == CartModel::NameColumn ? std::max(1, width - used) : share(c);
        // x is counted from the left; visualRect mirrors it for a right-to-left layout.
        if (c == column)
            return QStyle::visualRect(layoutDirection(), rect(), QRect(x, 0, w, height()));
        x += w;
    }
    // Reached for a hidden or unknown column: the caller gets a null rectangle.
    return {};
}

QString CartTableHeader::shownLabel(int column) const
{
    TextStyle style = AppTextStyles::regular_12();
    style.size = 8_sp;
    const int pad = std::max(2, (2_w).rounded());
    const QString label = AppLocalizations::of(this)->translate(labelKey(column));
    return QFontMetrics(style.font()).elidedText(label, Qt::ElideRight, columnRect(column).width() - 2 * pad);
}

// The side follows the smaller of cell width and height less 2, but never drops below 10. For a
// cell 20 wide at x 0 and a height of 16 it is 14. QRect::center() rounds down to 9, so the added
// 1 puts the icon at x 3, with 3 pixels free on both sides.
QRect CartTableHeader::clearRect() const
{
    const QRect cell = columnRect(CartModel::RemoveColumn);
    const int side = std::max(10, std::min(cell.width(), height() - 2));
    return QRect(cell.center().x() - side / 2 + 1, (height() - side) / 2, side, side);
}

void CartTableHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TextStyle style = AppTextStyles::regular_12();
    style.size = 8_sp;
    const QFont font = style.font();
    p.setFont(font);
    p.setPen(themeOf(this).primaryColorDark);
    const int pad = std::max(2, (2_w).rounded());
    // Stops before RemoveColumn, so a labelled column must be numbered below it to be painted.
    for (int c = 0; c < CartModel::RemoveColumn; ++c) {
        if (_table->isColumnHidden(c))
            continue;
        const QRect cell = columnRect(c).adjusted(pad, 0, -pad, 0);
        const bool start = c == CartModel::NameColumn || c == CartModel::BarcodeColumn;
        p.drawText(cell, int((start ? Qt::AlignLeading : Qt::AlignHCenter) | Qt::AlignVCenter), shownLabel(c));
    }
    if (_clearIcon->isValid()) {
        const QRect icon = clearRect();
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::deepRed());
        p.drawEllipse(icon.adjusted(-2, -2, 2, 2));
        // The remove icon, drawn white.
        const QRect inner = icon.adjusted(2, 2, -2, -2);
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels and tagged with the ratio, so the icon stays sharp on scaled
        // screens while the drawing below uses logical sizes.
        QImage white(inner.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        white.setDevicePixelRatio(ratio);
        white.fill(Qt::transparent);
        {
            QPainter ip(&white);
            _clearIcon->render(&ip, QRectF(QPointF(0, 0), QSizeF(inner.size())));
            // SourceIn keeps the alpha already in the image and replaces its colour, so the fill
            // whitens the icon's shape only. The inner scope ends this painter before the image is
            // drawn.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(QRectF(QPointF(0, 0), QSizeF(inner.size())), AppColors::white());
        }
        p.drawImage(inner.topLeft(), white);
    }
}

void CartTableHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Three pixels of slack on each side make the small icon easier to hit; they also cover the
    // red disc, which reaches 2 pixels past clearRect.
    if (event->button() == Qt::LeftButton && clearRect().adjusted(-3, -3, 3, 3).contains(event->position().toPoint()))
        Q_EMIT clearTapped();
}

} // namespace invoice_panel
