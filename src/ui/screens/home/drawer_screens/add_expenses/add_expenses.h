#pragma once

#include <QList>

#include "ui/helper/rebuild.h"

class Session;
class AddExpensesCubit;
class PayDropdown;
class PayFormField;
class QHBoxLayout;
class Temp;

namespace expenses {

class Payment;
class ProductSelection;
class Receipt;
class SelectedProductsList;
class TotalItem;

// Body screen "add expenses": the voucher head (supplier, the supplier's
// invoice number, date), the product picker, the lines with the totals,
// the payment rows and the receipt row, in the back-office frame. It owns
// its holder: leaving the screen drops a voucher that was not saved.
class AddExpenses : public BuildableWidget
{
    Q_OBJECT
public:
    // The voucher works for `session`, which outlives it.
    explicit AddExpenses(Session &session, QWidget *parent = nullptr);
    ~AddExpenses() override;

    AddExpensesCubit *cubit() const { return _cubit; }
    Temp *frame() const { return _frame; }
    PayDropdown *supplierDropdown() const { return _supplier; }
    ProductSelection *productSelection() const { return _selection; }
    SelectedProductsList *lines() const { return _lines; }
    Payment *payments() const { return _payments; }
    Receipt *receipt() const { return _receipt; }
    // "subTotal", "tax", "count", "discount", "total" in this order.
    TotalItem *total(int index) const { return _totals.value(index); }

    void save();
    // Opens the date picker (1 January 2020 to 1 January 2050).
    void selectDate();

private:
    void stateChanged(const QString &state);
    void refreshSuppliers();

    const Session &_session;
    AddExpensesCubit *_cubit;
    Temp *_frame;
    QHBoxLayout *_head;
    PayDropdown *_supplier = nullptr;
    PayFormField *_invoiceNo;
    PayFormField *_date;
    ProductSelection *_selection;
    SelectedProductsList *_lines;
    QList<TotalItem *> _totals;
    Payment *_payments;
    Receipt *_receipt;
};

} // namespace expenses
