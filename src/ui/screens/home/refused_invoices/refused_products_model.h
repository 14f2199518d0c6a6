#pragma once

#include <QAbstractTableModel>

#include "core/repository/products_repository.h"

// The products made offline that the back office refused, one row each:
// the names, the barcode, when it was refused and the back office's reason.
class RefusedProductsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { nameColumn, barcodeColumn, refusedAtColumn, messageColumn, columnCount_ };

    explicit RefusedProductsModel(QObject *parent = nullptr);

    // Reads the stored list again. False (and the old rows kept) when it
    // cannot be read.
    bool reload();
    const ProductsRepository::RefusedProduct *at(int row) const;
    // The column titles, in the screen's language.
    void setTitles(const QStringList &titles);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ProductsRepository::RefusedProduct> _rows;
    QStringList _titles;
};
