#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"

#include "core/cubit/home/invoice/printers/printers_cubit.h"

namespace {
// The first row from `from` on that holds a record of the same printer, or -1.
qsizetype rowOf(const QList<POSPrinterPtr> &rows, const POSPrinter &printer, qsizetype from = 0)
{
    for (qsizetype row = from; row < rows.size(); ++row)
        if (rows.at(row)->samePlace(printer))
            return row;
    return -1;
}
} // namespace

PrinterListModel::PrinterListModel(PrintersCubit *printers, QObject *parent)
    : QAbstractListModel(parent), _printers(printers)
{
    reload();
}

void PrinterListModel::reload()
{
    QList<POSPrinterPtr> next;
    if (_printers) {
        next += _printers->usbPrinters();
        next += _printers->networkPrinters();
    }
    next.removeAll(nullptr);
    // A reset would drop the row a person is pressing (the view forgets the
    // pressed row and the click goes unheard) each time a scan ends.
    for (qsizetype row = _rows.size() - 1; row >= 0; --row)
        if (rowOf(next, *_rows.at(row)) < 0) {
            beginRemoveRows({}, int(row), int(row));
            _rows.removeAt(row);
            endRemoveRows();
        }
    for (qsizetype row = 0; row < next.size(); ++row) {
        const qsizetype at = rowOf(_rows, *next.at(row), row);
        if (at < 0) {
            beginInsertRows({}, int(row), int(row));
            _rows.insert(row, next.at(row));
            endInsertRows();
            continue;
        }
        if (at != row) {
            beginMoveRows({}, int(at), int(at), {}, int(row));
            _rows.move(at, row);
            endMoveRows();
        }
        _rows[row] = next.at(row); // the new record: what is printed on and remembered
    }
    if (_rows.size() > next.size()) { // a printer listed twice before, once now
        beginRemoveRows({}, int(next.size()), int(_rows.size() - 1));
        _rows.resize(next.size());
        endRemoveRows();
    }
    if (!_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_rows.size()) - 1)); // names and the chosen mark
}

int PrinterListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

POSPrinterPtr PrinterListModel::printerAt(int row) const { return _rows.value(row); }

QVariant PrinterListModel::data(const QModelIndex &index, int role) const
{
    const POSPrinterPtr printer = printerAt(index.row());
    if (!printer)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return PrintersCubit::displayName(printer);
    case NetworkRole:
        return printer->kind() == POSPrinter::Kind::network;
    case ChosenRole: {
        const auto &chosen = _printers ? _printers->selectedPrinter() : nullptr;
        return chosen && chosen->samePlace(*printer);
    }
    default:
        return {};
    }
}
