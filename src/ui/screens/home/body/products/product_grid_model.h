#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPointer>

#include "core/model/product.h"

class ProductsCubit;
class Session;
struct Product;

// The tiles of the products grid as a list model over ProductsCubit: in
// all-products mode the pinned products, 30 more at a time as the grid's end
// is reached, then once all are shown the non-pinned search hits up to
// shownCount; in category mode every hit of the category. Rows point into
// the catalogue, so 100,000 products cost one list of positions, and what a
// refresh or a price change costs follows the tiles shown, never the
// catalogue nor how many products are pinned.
class ProductGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ProductRole = Qt::UserRole + 1, // const Product * (valid until the next refresh)
        BarcodeRole,
        PriceRole,    // double: the price at the cart customer's price list
        PinnedRole,   // bool
        ImageRole,    // QImage from the network, null while none
    };

    // The names follow the language of `session` when drawn.
    ProductGridModel(const Session &session, ProductsCubit *products, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    const Product *productAt(int row) const;
    // The rows again from the holder's views, changed in place: only tiles
    // that now show another product are drawn again, rows come and go at the
    // end. fromTop (a new search or category): the pinned tiles start again
    // at the first 30.
    void refresh(bool fromTop = false);
    // The prices follow the cart's customer: every tile is drawn again.
    void pricesChanged();
    // The cart customer's price list (until set: the base list); prices change.
    void setPriceList(const QString &priceList);
    // How many pinned tiles are shown at most, until the grid's end asks for more.
    int pinnedShown() const { return _pinnedShown; }

private:
    const Session &_session;
    QPointer<ProductsCubit> _products;
    QList<qsizetype> rowsOfViews(bool &more) const;
    void setRows(QList<qsizetype> rows);

    QList<qsizetype> _rows;
    bool _more = false;
    int _pinnedShown;
    quint64 _revision = 0; // of the catalogue the rows point into
    qsizetype _pins = 0;    // how many were pinned then
    QString _priceList = PriceList::baseKey();
    mutable QHash<QString, QImage> _images;
    mutable QSet<QString> _requested;
};
