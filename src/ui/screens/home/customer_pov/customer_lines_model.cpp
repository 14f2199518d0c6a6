/*
 * Turns the cart's products into display texts for a flat, read-only table. A new cart replaces
 * the whole list together with its language, and the attached views are told through a model
 * reset. Nothing is cached: each request for a cell works its text out again from the stored
 * product through the static functions.
 */
#include "ui/screens/home/customer_pov/customer_lines_model.h"

#include "core/pricing/line_pricing.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "core/pricing/tax_calculator.h"
#include "core/helpers/app_name.h"

CustomerLinesModel::CustomerLinesModel(QObject *parent) : QAbstractTableModel(parent) {}

void CustomerLinesModel::setLines(QList<Product> lines, const QString &language)
{
    // Lines and language change between the two reset calls, so no view can read new lines under
    // the old language.
    beginResetModel();
    _lines = std::move(lines);
    _language = language;
    endResetModel();
}

int CustomerLinesModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has to give zero.
    return parent.isValid() ? 0 : int(_lines.size());
}

int CustomerLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomerLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _lines.size())
        return {};
    const Product &line = _lines[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case NameColumn:
            return nameOf(line, _language);
        case PriceColumn:
            return priceText(line);
        case CountColumn:
            return countText(line);
        case TotalColumn:
            return totalText(line);
        default:
            return {};
        }
    }
    // CustomerLineDelegate picks its alignment itself, so a change here alone does not move the
    // text it draws.
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == NameColumn ? Qt::AlignLeading | Qt::AlignVCenter : Qt::AlignCenter);
    return {};
}

// The other language's name fills in for a missing one, then the fixed no-name text. Only a
// missing name counts: one that is set but empty is returned as it is. Any language but "en" tries
// Arabic first.
QString CustomerLinesModel::nameOf(const Product &line, const QString &language)
{
    const bool english = language == QLatin1String("en");
    const std::optional<QString> &first = english ? line.enName : line.arName;
    const std::optional<QString> &second = english ? line.arName : line.enName;
    if (first)
        return *first;
    if (second)
        return *second;
    return english ? AppName::noNameEn : AppName::noNameAr;
}

double CustomerLinesModel::unitPriceOf(const Product &line)
{
    // The default customer's price list: the display knows no other.
    const double listed = line.price(PriceList::baseKey());
    return getTax(taxRatesOf(line), listed, false).price;
}

QString CustomerLinesModel::priceText(const Product &line)
{
    return Money::text2(unitPriceOf(line));
}

QString CustomerLinesModel::countText(const Product &line)
{
    return PriceFormatter::format(line.count);
}

QString CustomerLinesModel::totalText(const Product &line)
{
    // The line's net as the cart prices the line, so the lines add up to its sub total.
    const double listed = line.price(PriceList::baseKey());
    // The count goes into the line pricing itself; the total is not the shown unit price times the
    // count.
    return priceLine(LineInput{listed, line.count, taxRatesOf(line), 0}, false).net.text();
}
