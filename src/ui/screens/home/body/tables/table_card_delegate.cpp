/*
 * Draws table cards and decides what lies under a point on them, without keeping any state per
 * card. Drawing, tooltips and presses share one geometry: cardRect insets the cell, and buttonRect
 * and actionRects place the parts that react inside it, so what is drawn and what responds stay
 * together. The table itself comes from the index as a pointer, while its total and elapsed time
 * arrive as ready texts under other roles of the model. Currency and language are asked for
 * through a callback during painting, so a change in them shows at the next repaint.
 */
#include "ui/screens/home/body/tables/table_card_delegate.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QToolTip>

#include "core/helpers/app_name.h"
#include "core/pricing/money.h"
#include "core/model/tables/table.h"
#include "core/utils/app_localizations.h"
#include "base/app_settings.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/home/body/tables/table_grid_model.h"

namespace {

// The cast back must name the type the model stored under TableRole. A row without a table yields
// an empty variant, which becomes a null pointer here, so callers test the result.
const Table *tableOf(const QModelIndex &index)
{
    return static_cast<const Table *>(index.data(TableGridModel::TableRole).value<const void *>());
}

QString translated(const QWidget *context, const QString &key)
{
    return AppLocalizations::of(context)->translate(key);
}

} // namespace

// The icons are loaded once here and then only rendered, since paint runs again for each card that
// needs drawing.
TableCardDelegate::TableCardDelegate(std::function<Look()> look, QObject *parent)
    : QStyledItemDelegate(parent)
    , _look(std::move(look))
    , _eye(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/eye.svg"))))
    , _swap(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/swap.svg"))))
    , _remove(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/remove.svg"))))
    , _check(std::make_unique<QSvgRenderer>(AppSettings::assetPath(QStringLiteral("assets/icons/check.svg"))))
{
}

// Defaulted here, where QSvgRenderer is a complete type; the header only declares it, and the
// unique_ptr members could not delete it there.
TableCardDelegate::~TableCardDelegate() = default;

QRect TableCardDelegate::cardRect(const QRect &cell)
{
    return cell.adjusted(4, 4, -4, -4);
}

QRect TableCardDelegate::buttonRect(const QRect &cell)
{
    const QRect card = cardRect(cell);
    // A fifth of the card, but at least 18 pixels. In a 160 by 160 cell at the origin the card
    // spans 4 to 155, so h is 30 and the button covers rows 120 to 149. QRect::bottom() is the
    // last row inside, so taking off 5 leaves 6 rows below, the same as at the sides.
    const int h = std::max(18, card.height() / 5);
    return QRect(card.left() + 6, card.bottom() - h - 5, card.width() - 12, h);
}

QList<std::pair<TableCardDelegate::Action, QRect>> TableCardDelegate::actionRects(const QRect &cell, const Table &table,
                                                                                 Qt::LayoutDirection direction)
{
    QList<std::pair<Action, QRect>> rects;
    // A free table offers no header actions, so only its button can react.
    if (!TableGridModel::occupied(table))
        return rects;
    const QRect card = cardRect(cell);
    // The icon side follows the card's width within 14 to 28: a card 152 wide gives 19.
    const int size = std::clamp(card.width() / 8, 14, 28);
    QList<Action> actions;
    if (table.order && table.order->status && table.order->status->value() == 3)
        actions << Action::Ready;
    actions << Action::View << Action::Transfer << Action::Remove;
    // From the end of the header backwards, the last action nearest the edge.
    int end = card.right() - 6;
    // For a card spanning 4 to 155, end starts at 149: Remove takes 131 to 149, then end drops by
    // 19 + 4 to 126 for Transfer, 103 for View and 80 for Ready. Ready is the innermost, so its
    // coming and going does not shift the others.
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QRect r(end - size + 1, card.top() + 6, size, size);
        // Mirrors within the card: the distance to the right edge becomes the distance to the left
        // one, so 131 to 149 moves to 10 to 28.
        if (direction == Qt::RightToLeft)
            r.moveLeft(card.left() + (card.right() - r.right()));
        rects.prepend({actions[i], r});
        end -= size + 4;
    }
    return rects;
}

TableCardDelegate::Action TableCardDelegate::actionAt(const QRect &cell, const Table &table,
                                                      Qt::LayoutDirection direction, const QPoint &pos)
{
    // Each icon reacts 2 pixels beyond its edges. With the gap of 4 between icons the enlarged
    // areas meet without overlapping, so a point matches at most one action.
    for (const auto &[action, r] : actionRects(cell, table, direction))
        if (r.adjusted(-2, -2, 2, 2).contains(pos))
            return action;
    if (buttonRect(cell).contains(pos))
        return Action::Select;
    return Action::None;
}

QString TableCardDelegate::totalText(const QString &amount, const std::optional<QString> &currency)
{
    // Without a currency a blank takes its place: "12.50" becomes "12.50" followed by two spaces.
    return amount + QLatin1Char(' ') + currency.value_or(QStringLiteral(" "));
}

QSize TableCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return option.rect.size().isValid() ? option.rect.size() : QSize(160, 160);
}

void TableCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Table *table = tableOf(index);
    if (!table)
        return;
    const QWidget *view = option.widget;
    const bool rtl = option.direction == Qt::RightToLeft;
    // Two separate questions: busy picks the card's colours, lines picks the button. A table whose
    // availability is 0 while its order has lines is drawn green with a red "update" button.
    const bool busy = TableGridModel::occupied(*table);
    const bool lines = TableGridModel::hasLines(*table);
    const QColor background = busy ? AppColors::darkRed() : AppColors::darkGreen();
    const QColor border = busy ? AppColors::borderRed() : AppColors::borderGreen();
    const QColor accent = busy ? AppColors::accentRed() : AppColors::accentGreen();
    const QRect card = cardRect(option.rect);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p->fillPath(outline, background);
    p->setPen(QPen(border, 1.5));
    p->drawPath(outline);

    // Header: "Table N" over the section's name; the actions at the end.
    const int headerH = std::max(30, card.height() * 3 / 10);
    QRect header(card.left() + 8, card.top() + 4, card.width() - 16, headerH - 4);
    const auto actions = actionRects(option.rect, *table, option.direction);
    // Each icon also reserves its gap of 4, and the title gives up the sum on the side where the
    // actions sit: three icons of 19 take 69 pixels.
    int actionsWidth = 0;
    for (const auto &[action, r] : actions) {
        actionsWidth += r.width() + 4;
        QSvgRenderer *icon = action == Action::Ready ? _check.get()
                             : action == Action::View ? _eye.get()
                             : action == Action::Transfer ? _swap.get() : _remove.get();
        icon->render(p, QRectF(r));
    }
    QRect titleArea = header.adjusted(rtl ? actionsWidth : 0, 0, rtl ? 0 : -actionsWidth, 0);
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignAbsolute;
    // Without AlignAbsolute Qt would swap left and right again in a right-to-left layout and undo
    // the choice made here.
    const int align = int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    Q_UNUSED(start)
    p->setFont(TextStyle::fontOf(8, 700));
    p->setPen(accent);
    const QString number = table->tableNumber ? QString::number(qint64(table->tableNumber->value())) : QStringLiteral("NA");
    const QFontMetrics titleMetrics(p->font());
    const QRect titleRect(titleArea.left(), titleArea.top(), titleArea.width(), titleMetrics.height());
    p->drawText(titleRect, align | Qt::AlignVCenter,
                titleMetrics.elidedText(translated(view, QStringLiteral("table")).trimmed() + QLatin1Char(' ') + number, Qt::ElideRight,
                                        titleRect.width()));
    p->setFont(TextStyle::fontOf(6));
    p->setPen(AppColors::white());
    const QString language = _look ? _look().language : QString();
    const QString section =
        table->section ? AppName::translate(table->section->arName, table->section->enName, language) : QString();
    const QFontMetrics sectionMetrics(p->font());
    p->drawText(QRect(titleArea.left(), titleRect.bottom() + 1, titleArea.width(), sectionMetrics.height()),
                align | Qt::AlignVCenter, sectionMetrics.elidedText(section, Qt::ElideRight, titleArea.width()));

    // Middle: the order's total, or the rent and the time used.
    const QRect button = buttonRect(option.rect);
    // Fills what the header and button leave: in the 160 cell headerH is 45, so this runs from row
    // 51 to 115, with 4 rows free above the button at 120.
    const QRect middle(card.left() + 6, card.top() + headerH + 2, card.width() - 12, button.top() - card.top() - headerH - 6);
    QPainterPath middlePath;
    middlePath.addRoundedRect(QRectF(middle), 5, 5);
    p->fillPath(middlePath, AppColors::primaryColorOne());
    if (!table->forRent) {
        p->setFont(TextStyle::fontOf(8, 600));
        p->setPen(AppColors::white());
        p->drawText(middle, Qt::AlignCenter, totalText(index.data(TableGridModel::TotalRole).toString(), _look ? _look().currency : std::nullopt));
    } else {
        p->setPen(AppColors::accentGreen());
        p->setFont(TextStyle::fontOf(8, 600));
        QString rent;
        if (table->product && table->product->rentPeriod)
            rent = QString::number(*table->product->rentPeriod) + QStringLiteral("  ")
                + (table->product->rentType ? RentEx::locale(*table->product->rentType, language) : QString());
        const QString elapsed = index.data(TableGridModel::ElapsedRole).toString();
        // The model gives no elapsed text for a table without an order; the rent then has the
        // whole middle, otherwise the two share it in halves.
        if (elapsed.isEmpty()) {
            p->drawText(middle, Qt::AlignCenter, rent);
        } else {
            const QRect upper(middle.left(), middle.top(), middle.width(), middle.height() / 2);
            const QRect lower(middle.left(), middle.top() + middle.height() / 2, middle.width(), middle.height() / 2);
            p->drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, rent);
            p->setFont(TextStyle::fontOf(6.5));
            p->drawText(lower, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, elapsed);
        }
    }

    // Bottom: "update" for a table with lines, else "new".
    const bool hover = option.state & QStyle::State_MouseOver
                       && button.contains(view ? view->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1));
    QPainterPath buttonPath;
    buttonPath.addRoundedRect(QRectF(button), 5, 5);
    const QColor buttonColor = lines ? AppColors::borderRed() : AppColors::borderGreen();
    p->fillPath(buttonPath, hover ? buttonColor.lighter(120) : buttonColor);
    p->setFont(TextStyle::fontOf(10, 900));
    p->setPen(hover ? QColor(Qt::white) : (lines ? AppColors::accentRed().lighter(160) : AppColors::white()));
    p->drawText(button, Qt::AlignCenter, translated(view, lines ? QStringLiteral("update") : QStringLiteral("new")));
    p->restore();
}

bool TableCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const Table *table = tableOf(index);
    if (table && event && view) {
        const Action action = actionAt(option.rect, *table, option.direction, event->pos());
        const QString key = action == Action::Ready      ? QStringLiteral("food_is_ready")
                            : action == Action::View     ? QStringLiteral("view_order")
                            : action == Action::Transfer ? QStringLiteral("transferTable")
                            : action == Action::Remove   ? QStringLiteral("delete")
                                                         : QString();
        // Only the header icons have a tooltip here; over the button or the bare card the key
        // stays empty and the base class handles the event.
        if (!key.isEmpty()) {
            QToolTip::showText(event->globalPos(), translated(view, key), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
