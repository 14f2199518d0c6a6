#include "ui/screens/home/menu_order/order_lines_model.h"

#include <algorithm>

#include "core/helpers/app_name.h"
#include "core/helpers/money.h"
#include "core/helpers/price_formatter.h"
#include "core/helpers/tax_calculator.h"
#include "core/utils/app_localizations.h"

OrderLinesModel::OrderLinesModel(const QList<Product> &products, QObject *parent)
    : QAbstractTableModel(parent), _products(products)
{
    std::reverse(_products.begin(), _products.end());
}

int OrderLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_products.size());
}

int OrderLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString OrderLinesModel::countText(double count)
{
    return PriceFormatter::format(count);
}

QVariant OrderLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _products.size())
        return {};
    const Product &p = _products[index.row()];
    if (role == BarcodeRole)
        return p.barcode.value_or(QString());
    if (role == Qt::TextAlignmentRole)
        return index.column() == NameColumn ? int(Qt::AlignLeading | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return AppName::translate(p.arName, p.enName)
            + (p.barcode && !p.barcode->isEmpty() ? QLatin1Char('\n') + *p.barcode : QString());
    case UnitColumn:
        return p.unitName.value_or(QStringLiteral(" "));
    case PriceColumn:
        return Money::text2(getTax(p).price);
    case CountColumn:
        return countText(p.count);
    case TotalColumn:
        return Money::text2(p.count * getTax(p).price);
    default:
        return {};
    }
}

QVariant OrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section == NameColumn ? int(Qt::AlignLeading | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const char *keys[] = {"product", "unit", "thePrice", "count", "total"};
    if (section < 0 || section >= ColumnCount)
        return {};
    return LocaleEx::tr(QString::fromLatin1(keys[section]));
}
