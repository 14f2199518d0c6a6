/*
 * Reads the refused products from the repository and serves them as a flat table. Rows change only
 * in `reload`, so the table is empty until that first succeeds. Titles are kept apart from the
 * rows and outlast a reload.
 */
#include "ui/screens/home/refused_invoices/refused_products_model.h"

#include <QDateTime>

RefusedProductsModel::RefusedProductsModel(QObject *parent) : QAbstractTableModel(parent) {}

bool RefusedProductsModel::reload()
{
    QList<ProductsRepository::RefusedProduct> rows;
    try {
        // The read fills a local list before the reset begins, so a throw leaves both the rows and
        // the attached views untouched.
        rows = ProductsRepository().refusedProducts();
    } catch (const std::exception &) {
        return false;
    }
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    return true;
}

const ProductsRepository::RefusedProduct *RefusedProductsModel::at(int row) const
{
    // The pointer leads into `_rows`, so it must not be kept across a successful `reload`.
    return row >= 0 && row < _rows.size() ? &_rows.at(row) : nullptr;
}

int RefusedProductsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int RefusedProductsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant RefusedProductsModel::data(const QModelIndex &index, int role) const
{
    const ProductsRepository::RefusedProduct *entry = at(index.row());
    if (!entry || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    switch (index.column()) {
    case nameColumn: {
        QStringList names;
        for (const QString &name : {entry->enName, entry->arName})
            if (!name.isEmpty())
                names << name;
        // Joining only the filled names avoids a stray separator: "Tea" alone shows "Tea", with
        // "Shay" it shows "Tea / Shay".
        return names.join(QStringLiteral(" / "));
    }
    case barcodeColumn:
        return entry->barcode;
    case refusedAtColumn: {
        const QDateTime at = QDateTime::fromString(entry->refusedAt, Qt::ISODate);
        // Seconds are dropped, so 13:45:10 shows 13:45; text that is not an ISO time appears as
        // stored.
        return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : entry->refusedAt;
    }
    case messageColumn:
        return entry->message;
    default:
        return {};
    }
}

void RefusedProductsModel::setTitles(const QStringList &titles)
{
    _titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

QVariant RefusedProductsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _titles.size())
        return _titles.at(section);
    // A column without a title falls back to Qt's default header, its number.
    return QAbstractTableModel::headerData(section, orientation, role);
}
