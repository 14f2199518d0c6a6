#pragma once

#include <QFuture>
#include <QPointer>
#include <optional>

#include "core/cubit/home/invoice/print_request.h"
#include "ui/helper/rebuild.h"

class LocalStore;
class PrintersCubit;
class PrinterListModel;
class QListView;
class AppText;

// The printer list of the printers screen and of the printers dialog: one
// painted row per printer (name, test, delete for network printers, kind).
// In management mode (openBox) a tap on the name connects and the test icon
// prints a test; otherwise a tap on a row prints the request on that
// printer and closes the dialog at once. It rescans when first shown.
class Printers : public BuildableWidget
{
    Q_OBJECT
public:
    // Manual printers are dropped from `store`, which outlives the list.
    Printers(PrintersCubit *printers, LocalStore &store, bool openBox, PrintRequest request = {}, QWidget *parent = nullptr);

    PrinterListModel *model() const { return _model; }
    QListView *view() const { return _view; }
    // As wide as a whole row: a dialog never cuts one or scrolls it sideways.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What a row tap does when not in management mode (the dialog prints).
    std::function<void(int row)> onPrintRow;

    // Row actions, as the delegate's hit areas call them.
    // Completes when the printer's connection (or test print) has ended.
    QFuture<void> tapName(int row);
    QFuture<void> tapTest(int row);
    void tapDelete(int row);

protected:
    void build() override;
    void showEvent(QShowEvent *event) override;
    // Enter on the current row does what a tap on its name does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tapRow(int row, int area);

    QPointer<PrintersCubit> _printers;
    LocalStore &_store;
    bool _openBox;
    PrintRequest _request;
    bool _scanned = false;
    PrinterListModel *_model;
    QListView *_view;
    AppText *_empty;
};
