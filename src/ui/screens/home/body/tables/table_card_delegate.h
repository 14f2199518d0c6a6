#pragma once

#include <QHash>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>

class QSvgRenderer;
struct Table;

// Draws one table card of the grid (no widget per card): red when occupied,
// green when free; the table number and section at the top with the
// actions of an occupied table at the end (ready, view, move, free), the
// order total or the rent period and time used in the middle, and the
// "new"/"update" button at the bottom.
class TableCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Action { None, Ready, View, Transfer, Remove, Select };

    struct Look
    {
        std::optional<QString> currency; // the start-up data's, when loaded
        QString language;                // of the section's name and the rent period's unit
    };

    explicit TableCardDelegate(std::function<Look()> look, QObject *parent = nullptr);
    ~TableCardDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The actions a card drawn in rect offers and where (mirrored for right to left).
    static QList<std::pair<Action, QRect>> actionRects(const QRect &rect, const Table &table,
                                                        Qt::LayoutDirection direction);
    // What a press at pos on a card drawn in rect does.
    static Action actionAt(const QRect &rect, const Table &table, Qt::LayoutDirection direction, const QPoint &pos);
    // The middle text of a table that is not for rent: its total
    // (TableGridModel::TotalRole), blank, currency.
    static QString totalText(const QString &amount, const std::optional<QString> &currency);

private:
    static QRect cardRect(const QRect &cell);
    static QRect buttonRect(const QRect &cell);

    std::function<Look()> _look;
    std::unique_ptr<QSvgRenderer> _eye, _swap, _remove, _check;
};
