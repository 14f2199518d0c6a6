#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class Session;
class AddExpensesCubit;

namespace expenses {

// The expense voucher's lines as a table: name, type, unit, price, count,
// discount, tax kind, tax, line total and the remove mark. Price, count,
// discount and tax kind are edited here and go to the holder, which checks
// them; the table follows the holder's lines after each of its states.
class ExpenseLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { name, type, unit, price, count, discount, taxKind, tax, total, remove, columns };

    // Names and tax kinds in the language of `session`.
    ExpenseLinesModel(const Session &session, AddExpensesCubit *cubit, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A text that is no amount (or a count of 0 or below) is refused: the
    // line keeps its value and false is returned.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The header cells' locale keys, in column order ("" for the remove column).
    static QStringList headerKeys();

private:
    const Session &_session;
    QPointer<AddExpensesCubit> _cubit;
    int _rows = 0;
};

} // namespace expenses
