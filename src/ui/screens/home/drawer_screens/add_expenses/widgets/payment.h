#pragma once

#include <QList>

#include "core/model/init/payment_accounts.h"
#include "core/model/init/payment_methods.h"
#include "ui/helper/rebuild.h"

class AddExpensesCubit;
class AppText;
class PayDropdown;
class PayFormField;
class Session;
class QVBoxLayout;

namespace expenses {

// The voucher's payment rows (one to three): method, account, amount, and
// at the end of each row the add segment (last row) or the remove segment.
// Methods come from the start-up data without the credit method; a method
// of type 0 pays into the last account only, others into every account but
// the last.
class Payment : public BuildableWidget
{
    Q_OBJECT
public:
    // Methods and accounts are named in the language of `session`.
    Payment(const Session &session, AddExpensesCubit *cubit, QWidget *parent = nullptr);

    int rowCount() const { return int(_rows.size()); }
    PayDropdown *methodDropdown(int row) const { return _rows.value(row).method; }
    PayDropdown *accountDropdown(int row) const { return _rows.value(row).account; }
    PayFormField *amountField(int row) const { return _rows.value(row).amount; }
    AppText *segment(int row) const { return _rows.value(row).segment; }

protected:
    void build() override;

private:
    struct Row
    {
        PayDropdown *method = nullptr;
        PayDropdown *account = nullptr;
        PayFormField *amount = nullptr;
        AppText *segment = nullptr;
        QWidget *box = nullptr;
    };
    void rebuildRows();
    void refreshRows();

    const Session &_session;
    AddExpensesCubit *_cubit;
    QVBoxLayout *_column;
    QList<Row> _rows;
};

} // namespace expenses
