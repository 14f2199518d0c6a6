#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/model/product.h"

// The customer display's cart lines as a table: name, unit price, count and
// line total. The display has no start-up data and no selected customer, so
// a line's unit price is its default price-list entry ("price", else the
// base price) net of included taxes, without ZATCA rounding; a price typed at
// the till is not in the message. The totals come from the till instead.
class CustomerLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, PriceColumn, CountColumn, TotalColumn, ColumnCount };

    explicit CustomerLinesModel(QObject *parent = nullptr);

    // Replaces every line; the language picks the names ("en" or "ar").
    void setLines(QList<Product> lines, const QString &language);
    const QList<Product> &lines() const { return _lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The texts of one line.
    static QString nameOf(const Product &line, const QString &language);
    static double unitPriceOf(const Product &line);
    static QString priceText(const Product &line);
    static QString countText(const Product &line);
    static QString totalText(const Product &line);

private:
    QList<Product> _lines;
    QString _language;
};
