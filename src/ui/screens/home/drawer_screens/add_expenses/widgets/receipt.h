#pragma once

#include <QString>

#include "ui/helper/rebuild.h"

class AddExpensesCubit;
class PayFormField;

namespace expenses {

// The receipt row: the receipt number, and the two pictures (receipt and
// supplier's invoice), each showing its file name or "upload_image"; a tap
// on a picture field opens the picker.
class Receipt : public BuildableWidget
{
    Q_OBJECT
public:
    explicit Receipt(AddExpensesCubit *cubit, QWidget *parent = nullptr);

    PayFormField *receiptNumber() const { return _number; }
    PayFormField *receiptImage() const { return _receipt; }
    PayFormField *invoiceImage() const { return _invoice; }

    // The picked files' names, as shown.
    void pick(bool receipt);

private:
    void refresh();

    AddExpensesCubit *_cubit;
    PayFormField *_number;
    PayFormField *_receipt;
    PayFormField *_invoice;
    QString _receiptName;
    QString _invoiceName;
};

} // namespace expenses
