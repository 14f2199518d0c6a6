/*
 * Builds the row with the receipt number and the two picture fields, and passes what the user
 * enters to the cubit. The number is sent on each edit. The picture fields cannot be typed in, so
 * a click filter on each starts pick, which waits for the chosen file, reads it whole and hands
 * its bytes over as receipt or invoice. Afterwards refresh shows the file names.
 */
#include "ui/screens/home/drawer_screens/add_expenses/widgets/receipt.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <functional>

#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "ui/helper/pick_image.h"
#include "ui/screens/home/drawer_screens/add_expenses/click_filter.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"

namespace expenses {

Receipt::Receipt(AddExpensesCubit *cubit, QWidget *parent) : BuildableWidget(parent), _cubit(cubit)
{
    setObjectName(QStringLiteral("expenseReceipt"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The receipt number takes digits and one decimal point (the shared number filter).
    _number = new PayFormField(PayFormFieldOptions{.label = QStringLiteral("receipt_number"),
                                                   .onChanged = [cubit](const QString &t) { cubit->setReceiptNumber(t); },
                                                   .source = [cubit] { return cubit->receiptNumber(); }},
                               this);
    _receipt = new PayFormField(PayFormFieldOptions{.label = QStringLiteral("upload_receipt"),
                                                    .hint = QStringLiteral("upload_image"),
                                                    .number = false,
                                                    .enabled = false},
                                this);
    _invoice = new PayFormField(PayFormFieldOptions{.label = QStringLiteral("upload_invoice"),
                                                    .hint = QStringLiteral("upload_image"),
                                                    .number = false,
                                                    .enabled = false},
                                this);
    // Each filter is a child of the field it watches and goes away with it. The flag tells pick
    // which picture is meant: true for the receipt, false for the invoice.
    _receipt->installEventFilter(new ClickFilter([this] { pick(true); }, _receipt));
    _invoice->installEventFilter(new ClickFilter([this] { pick(false); }, _invoice));
    for (PayFormField *f : {_number, _receipt, _invoice})
        row->addWidget(f, 1);
    // The state is matched by its exact name. The number is then read back from the cubit, so the
    // field shows the holder's value and not the last typed text.
    connect(cubit, &Cubit::stateChanged, this, [this](const QString &state) {
        if (state == QStringLiteral("AddExpensesDone"))
            _number->showText(_cubit->receiptNumber());
    });
    build();
}

void Receipt::pick(bool receipt)
{
    // The picker answers later, so pick returns before anything is read; the flag is captured by
    // value and still names the right picture then.
    pickImage(this).then(futureAnchor(), whileAlive(this, [this, receipt](const std::optional<QString> &path) {
        // An empty file still gives a value, one with zero bytes, which differs from having no
        // value at all.
        std::optional<QByteArray> bytes;
        if (path) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly)) {
                bytes = file.readAll();
                (receipt ? _receiptName : _invoiceName) = QFileInfo(*path).fileName();
            }
        }
        if (receipt)
            _cubit->setReceipt(bytes);
        else
            _cubit->setInvoice(bytes);
        refresh();
    }));
}

void Receipt::refresh()
{
    _receipt->showText(_receiptName);
    _invoice->showText(_invoiceName);
}

} // namespace expenses
