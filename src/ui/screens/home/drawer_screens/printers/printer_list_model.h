#pragma once

#include <QAbstractListModel>
#include <QPointer>

#include "printer_link/pos_printer.h"

class PrintersCubit;

// The printers of the last scan as rows: the spooler printers first, then
// the network printers (found and manual), each list in its order.
class PrinterListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, NetworkRole, ChosenRole };

    explicit PrinterListModel(PrintersCubit *printers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    POSPrinterPtr printerAt(int row) const;
    // Reads the holder's lists again, in place: a printer found again keeps
    // its row (and a press on it, the current row), only rows that came or
    // went are inserted or removed, and the rest are redrawn.
    void reload();

private:
    QPointer<PrintersCubit> _printers;
    QList<POSPrinterPtr> _rows;
};
