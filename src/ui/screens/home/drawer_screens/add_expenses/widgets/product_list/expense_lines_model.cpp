/*
 * Presents the voucher's lines as an editable table without keeping a copy of them: cells are read
 * from the cubit on demand, and edits are passed to it. The one thing cached is the row count. A
 * state signal from the cubit resets the whole model, which is how an accepted edit and the
 * amounts that follow from it reach the view.
 */
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/expense_lines_model.h"

#include <cmath>

#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/pricing/money.h"
#include "core/pricing/price_formatter.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"
#include "ui/resources/app_colors.h"

namespace expenses {

ExpenseLinesModel::ExpenseLinesModel(const Session &session, AddExpensesCubit *cubit, QObject *parent)
    : QAbstractTableModel(parent), _session(session), _cubit(cubit)
{
    _rows = int(cubit->items().size());
    connect(cubit, &Cubit::stateChanged, this, [this] {
        // Every state may change any cell; the rows are few (one voucher).
        beginResetModel();
        // A view expects the row count to change only between the begin and end calls of a reset,
        // so the count is stored here and not read live in rowCount().
        _rows = _cubit ? int(_cubit->items().size()) : 0;
        endResetModel();
    });
}

// Looked up by section number, so the order must follow the columns. The tax key stands twice
// because the kind of tax and its amount are separate columns.
QStringList ExpenseLinesModel::headerKeys()
{
    return {QStringLiteral("product"),  QStringLiteral("type"), QStringLiteral("unit"),
            QStringLiteral("thePrice"), QStringLiteral("count"), QStringLiteral("discount"),
            QStringLiteral("tax"),      QStringLiteral("tax"),   QStringLiteral("total"),
            QStringLiteral("delete")};
}

// The table is flat: a valid parent is a cell, and cells have no children.
int ExpenseLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : _rows; }

int ExpenseLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns); }

QVariant ExpenseLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    const QString key = headerKeys().at(section);
    return key.isEmpty() ? QString() : LocaleEx::tr(key);
}

Qt::ItemFlags ExpenseLinesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The same four columns that setData() accepts; a new editable column must be added in both
    // places.
    if (index.column() == price || index.column() == count || index.column() == discount || index.column() == taxKind)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ExpenseLinesModel::data(const QModelIndex &index, int role) const
{
    // Checked against the live list, which may already be shorter than the cached count if the
    // cubit has dropped a line but not yet emitted its state.
    if (!_cubit || !index.isValid() || index.row() >= _cubit->items().size())
        return {};
    const Items &line = _cubit->items().at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == name ? (Qt::AlignLeading | Qt::AlignVCenter) : Qt::AlignCenter);
    if (role == Qt::ForegroundRole && index.column() == remove)
        return AppColors::red();
    // Gives the position in the list of tax kinds, the form setData() takes back: a taxId of 1 is
    // position 0.
    if (role == Qt::UserRole && index.column() == taxKind)
        return line.taxId - 1;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool arabic = _session.language == QStringLiteral("ar");
    switch (index.column()) {
    case name:
        return line.text.value_or(QString());
    case type:
        if (line.type == ProdType::product)
            return arabic ? QStringLiteral("منتج") : QStringLiteral("Product");
        return arabic ? QStringLiteral("صنف") : QStringLiteral("Item");
    case unit:
        return line.unitName.value_or(QString());
    case price:
        return line.currentPrice;
    case count:
        return PriceFormatter::format(line.count);
    case discount:
        return line.disVal.text();
    case taxKind: {
        // A taxId of 0 becomes -1 and shows an empty cell, as does an id past the end of the list.
        const int i = line.taxId - 1;
        return i >= 0 && i < TaxTypeEx::all().size() ? TaxTypeEx::name(TaxTypeEx::all()[i], _session.language) : QString();
    }
    case tax:
        return line.tax.value_or(QString());
    case total:
        return line.lineTotal;
    case remove:
        return role == Qt::DisplayRole ? QStringLiteral("✕") : QVariant();
    default:
        return {};
    }
}

// Returns false when the edit is refused and emits no dataChanged itself; the cells are renewed by
// the reset on the cubit's next state.
bool ExpenseLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!_cubit || role != Qt::EditRole || !index.isValid() || index.row() >= _cubit->items().size())
        return false;
    const qsizetype row = index.row();
    const QString text = value.toString().trimmed();
    switch (index.column()) {
    case price:
        return _cubit->setPrice(row, text);
    case count:
        return _cubit->increaseCounter(row, text);
    case discount: {
        const std::optional<Money> amount = Money::parse(text);
        // Text that does not parse as money is refused before the cubit is asked.
        return amount && _cubit->setDiscount(row, *amount);
    }
    case taxKind: {
        // Expects the position in the list of tax kinds, not the taxId or the name shown; ok keeps
        // text that is not a number from being taken as position 0.
        bool ok = false;
        const int i = value.toInt(&ok);
        if (!ok || i < 0 || i >= TaxTypeEx::all().size())
            return false;
        _cubit->setTax(TaxTypeEx::all()[i], row);
        return true;
    }
    default:
        return false;
    }
}

} // namespace expenses
