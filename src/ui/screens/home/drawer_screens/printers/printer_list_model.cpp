#include "ui/screens/home/drawer_screens/printers/printer_list_model.h"

#include "core/cubit/home/invoice/printers/printers_cubit.h"

PrinterListModel::PrinterListModel(PrintersCubit *printers, QObject *parent)
    : QAbstractListModel(parent), _printers(printers)
{
    reload();
}

void PrinterListModel::reload()
{
    beginResetModel();
    _rows.clear();
    if (_printers) {
        _rows += _printers->usbPrinters();
        _rows += _printers->networkPrinters();
    }
    endResetModel();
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
        return chosen && chosen->address == printer->address;
    }
    default:
        return {};
    }
}
