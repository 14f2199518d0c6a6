/*
 * Draws each row by hand and finds out which part of it was clicked. All geometry comes from
 * ltrZone, which lays a row out from left to right; zoneRect mirrors it for the other direction,
 * and both painting and hit testing go through zoneRect, so what is seen and what reacts stay
 * together. The row rectangle they work on is the item's rectangle less the gap at its bottom, and
 * sizeHint adds that same gap. A click leaves as the activated signal, with no action carried out
 * here.
 */
#include "ui/screens/home/body/invoice/pop_ups/pending_invoice_delegate.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QSvgRenderer>

#include "base/app_settings.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/invoice/pop_ups/pending_invoices_model.h"

using namespace size_literals;

namespace {

QFont rowFont()
{
    TextStyle style = AppTextStyles::regular_12();
    style.size = Length::sp(9);
    return style.font();
}

// The lower bounds here and below keep icons and gaps usable on a small screen scale: a scaled
// size of 8 still gives 10.
int iconSize() { return std::max(10, (14_r).rounded()); }

int rowPad() { return std::max(4, (6_w).rounded()); }
int iconGap() { return std::max(3, (5_w).rounded()); }

// Left-to-right geometry; mirrored afterwards for right to left.
QRect ltrZone(PendingInvoiceDelegate::Zone zone, const QRect &row)
{
    const int icon = iconSize();
    const int pad = rowPad();
    // The delete icon is drawn square like the others (it was 8 px wide).
    const int removeWidth = icon;
    const int top = row.top() + (row.height() - icon) / 2;
    // Placed from the right end inwards, so the texts get what is left. For a row 300 wide at x 0,
    // with icon 14, pad 6, icon gap 5 and 10 before the delete icon, right() is 299, Remove starts
    // at 279, Print at 255 and Pdf at 236, and Restore covers 6 to 230.
    const int removeLeft = row.right() - pad - removeWidth;
    const int printLeft = removeLeft - std::max(6, (10_w).rounded()) - icon;
    const int pdfLeft = printLeft - iconGap() - icon;
    switch (zone) {
    case PendingInvoiceDelegate::Zone::Remove: return QRect(removeLeft, top, removeWidth, icon);
    case PendingInvoiceDelegate::Zone::Print: return QRect(printLeft, top, icon, icon);
    case PendingInvoiceDelegate::Zone::Pdf: return QRect(pdfLeft, top, icon, icon);
    case PendingInvoiceDelegate::Zone::Restore:
        return QRect(row.left() + pad, row.top(), pdfLeft - iconGap() - row.left() - pad, row.height());
    case PendingInvoiceDelegate::Zone::None: break;
    }
    return {};
}

} // namespace

PendingInvoiceDelegate::PendingInvoiceDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      _pdf(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/pos/e80b.svg")))),
      _print(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/pos/e80a.svg")))),
      _remove(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/remove.svg"))))
{
}

// Defined here because the header only declares QSvgRenderer, and unique_ptr needs the complete
// type to delete it.
PendingInvoiceDelegate::~PendingInvoiceDelegate() = default;

QRect PendingInvoiceDelegate::zoneRect(Zone zone, const QRect &row, Qt::LayoutDirection direction)
{
    return QStyle::visualRect(direction, row, ltrZone(zone, row));
}

int PendingInvoiceDelegate::iconsWidth()
{
    // The row is only a probe: its width cancels out as long as the icons fit. With the sizes of
    // 14, 6, 5 and 10, Restore ends at 930 and right() is 999, so the icons take 69.
    const QRect row(0, 0, 1000, 10);
    return row.right() - ltrZone(Zone::Restore, row).right();
}

PendingInvoiceDelegate::Zone PendingInvoiceDelegate::zoneAt(const QPoint &point, const QRect &row,
                                                            Qt::LayoutDirection direction)
{
    for (Zone zone : {Zone::Pdf, Zone::Print, Zone::Remove, Zone::Restore}) {
        // Icons take a little slack around them: they are small targets.
        QRect area = zoneRect(zone, row, direction);
        // An icon 14 high in a row of 28 grows by 7 above and below, to the full row height. At
        // the smallest icon gap of 3 the widened Pdf and Print areas share one column of pixels,
        // which goes to Pdf as the first one tested.
        if (zone != Zone::Restore)
            area = area.adjusted(-2, -(row.height() - area.height()) / 2, 2, (row.height() - area.height()) / 2);
        if (area.contains(point))
            return zone;
    }
    return Zone::None;
}

QSize PendingInvoiceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Bar height plus the gap under it, such as 28 + 4 = 32. The gap term is repeated in paint,
    // editorEvent and PendingInvoicesPopUp::zoneRect and must change in all of them together.
    return QSize(option.rect.width(), std::max(28, (24_h).rounded()) + std::max(2, (4_h).rounded()));
}

// The base class is not called, so the style adds no selection, hover or focus look of its own.
void PendingInvoiceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *view = option.widget;
    const AppTheme &theme = themeOf(view);
    const Qt::LayoutDirection direction = option.direction;
    const QRect row = option.rect.adjusted(0, 0, 0, -std::max(2, (4_h).rounded()));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    const double radius = std::max(3.0, (5_r).px());
    bar.addRoundedRect(row, radius, radius);
    painter->fillPath(bar, theme.primaryColor);

    // The three texts share the free width 3 : 3 : 4.
    const QRect texts = zoneRect(Zone::Restore, row, direction);
    // Whole-number division leaves a remainder, which the date column takes: a width of 225 gives
    // a unit of 22, so 66, 66 and 93.
    const int unit = texts.width() / 10;
    const QRect ltrTexts = ltrZone(Zone::Restore, row);
    const QRect nameLtr(ltrTexts.left(), row.top(), unit * 3, row.height());
    const QRect totalLtr(nameLtr.right() + 1, row.top(), unit * 3, row.height());
    const QRect dateLtr(totalLtr.right() + 1, row.top(), ltrTexts.right() - totalLtr.right(), row.height());
    painter->setFont(rowFont());
    painter->setPen(theme.primaryColorDark);
    const QFontMetrics metrics(painter->font());
    // Takes a left-to-right rectangle and mirrors it inside the row; a text too wide for its
    // column ends in an ellipsis.
    const auto draw = [&](const QRect &ltr, const QString &text, Qt::Alignment align) {
        const QRect r = QStyle::visualRect(direction, row, ltr);
        painter->drawText(r, (QStyle::visualAlignment(direction, align) | Qt::AlignVCenter).toInt(),
                          metrics.elidedText(text, Qt::ElideRight, r.width()));
    };
    draw(nameLtr, index.data(PendingInvoicesModel::CustomerRole).toString(), Qt::AlignLeading);
    draw(totalLtr, index.data(PendingInvoicesModel::TotalRole).toString(), Qt::AlignHCenter);
    draw(dateLtr, index.data(PendingInvoicesModel::DateRole).toString(), Qt::AlignHCenter);

    const auto icon = [&](QSvgRenderer *renderer, Zone zone, const QColor &tint) {
        const QRect r = zoneRect(zone, row, direction);
        // The icon is tinted on an image of its own, as tinting on the row would also colour the
        // bar. The image is sized in device pixels, so 14 becomes 28 at a ratio of 2 and stays
        // sharp.
        QImage image(r.size() * painter->device()->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(painter->device()->devicePixelRatio());
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is drawn onto the row.
            QPainter p(&image);
            renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(r.size())));
            // SourceIn keeps the alpha of what is already drawn, so the fill colours only the
            // icon's shape.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRect(QPoint(0, 0), r.size()), tint);
        }
        painter->drawImage(r.topLeft(), image);
    };
    icon(_pdf.get(), Zone::Pdf, theme.primaryColorDark);
    icon(_print.get(), Zone::Print, theme.primaryColorDark);
    icon(_remove.get(), Zone::Remove, AppColors::red());
    painter->restore();
}

bool PendingInvoiceDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QRect row = option.rect.adjusted(0, 0, 0, -std::max(2, (4_h).rounded()));
    const Zone zone = zoneAt(mouse->position().toPoint(), row, option.direction);
    // A click in a gap between the zones is left unhandled and emits nothing.
    if (zone == Zone::None)
        return false;
    Q_EMIT activated(index.row(), zone);
    return true;
}
