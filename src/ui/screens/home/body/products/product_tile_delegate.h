#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

// Draws one product tile of the grid: picture (or the default picture), the
// price badge with the store's currency, the name (up to three lines) and
// barcode, the pin at the top start (pinned or hovered) and, when the
// cashier may not sell beyond stock, the count in stock at the top end.
class ProductTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Look
    {
        std::optional<QString> currency; // the start-up data's, when loaded
        bool showStock = false;
    };

    explicit ProductTileDelegate(std::function<Look()> look, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The pin's area inside a tile drawn in rect (mirrored for right to left).
    static QRect pinRect(const QRect &rect, Qt::LayoutDirection direction);
    // The badge text: the currency, a blank and the plain decimal price.
    static QString priceText(const std::optional<QString> &currency, double price);

private:
    QPixmap defaultPicture(const QSize &size) const;
    // The card of a tile without a picture of its own, the default picture
    // on it: drawn once per size and colour, then copied. A search's answer
    // repaints up to 30 tiles; each filling and clipping its rounded card
    // again cost most of the window's time for a keystroke.
    const QPixmap &plainCard(const QSizeF &size, const QColor &color, double ratio) const;

    std::function<Look()> _look;
    mutable QHash<quint64, QPixmap> _defaults;
    mutable QHash<QString, QPixmap> _cards;
};
