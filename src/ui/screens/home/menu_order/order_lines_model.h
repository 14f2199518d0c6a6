#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QSet>

#include "core/model/product.h"

class Session;

// The lines of an order in the menu-order dialog, the last product first:
// picture, name (and barcode), unit, unit price without the taxes included
// in it, count, count x price. Pictures are asked for only when a row is
// drawn and fill in when they arrive.
class OrderLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, UnitColumn, PriceColumn, CountColumn, TotalColumn, ColumnCount };
    static constexpr int BarcodeRole = Qt::UserRole + 1;

    // Prices by the phase of `session`'s start-up data, at the price list of
    // the order's customer.
    OrderLinesModel(const Session &session, const QList<Product> &products, const QString &priceList, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // "product", "unit", "thePrice", "count", "total", translated.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A count: without decimals when whole, else two decimals.
    static QString countText(double count);
    // The side of a line's picture in pixels.
    static int pictureSize();

private:
    const Session &_session;
    QList<Product> _products; // shown order: last first
    QString _priceList;
    mutable QHash<QString, QPixmap> _pictures;
    mutable QSet<QString> _requested;
};
