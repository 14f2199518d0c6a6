#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPointer>

class ProductsCubit;
class Session;
struct Product;

// The tiles of the products grid as a list model over ProductsCubit: in
// all-products mode the pinned products, then the non-pinned search hits up
// to shownCount; in category mode every hit of the category. Rows point into
// the catalogue, so 100,000 products cost one list of positions.
class ProductGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ProductRole = Qt::UserRole + 1, // const Product * (valid until the next refresh)
        BarcodeRole,
        PriceRole,    // double: the price for the cart's current customer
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
    // Rebuilds the rows from the holder's views.
    void refresh();
    // The prices follow the cart's customer: every tile is drawn again.
    void pricesChanged();

private:
    const Session &_session;
    QPointer<ProductsCubit> _products;
    QList<qsizetype> _rows;
    bool _more = false;
    mutable QHash<QString, QImage> _images;
    mutable QSet<QString> _requested;
};
