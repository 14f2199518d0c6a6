/*
 * Shows the voucher's payments as editable rows and writes each change straight to the cubit,
 * which holds the data. Two paths bring the cubit's state back: rebuildRows() replaces the row
 * widgets when their number or their handlers must change, and refreshRows() only renews the
 * contents of existing ones. A row is tied to its payment by position, since its handlers capture
 * the row index, so rows and payments must stay in the same order.
 */
#include "ui/screens/home/drawer_screens/add_expenses/widgets/payment.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "core/repository/init_data_repository.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/widgets/app_text.h"

namespace expenses {
namespace {

// The general text stands in for each missing name separately: an account with only an English
// name shows that name in English and the text in Arabic.
QString accountName(const PaymentAccounts &a, const QString &language)
{
    return AppName::translate(a.arName ? a.arName : a.text, a.enName ? a.enName : a.text, language);
}

} // namespace

Payment::Payment(const Session &session, AddExpensesCubit *cubit, QWidget *parent)
    : BuildableWidget(parent), _session(session), _cubit(cubit)
{
    setObjectName(QStringLiteral("expensePayments"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    // A refresh is enough while the rows still fit the payments, and it leaves the widgets in
    // place while the user types. After a removal the captured indexes and the remaining payments
    // must be matched anew. GetSuppliers also rebuilds, which gives the method handlers a newly
    // captured list of offered methods.
    connect(cubit, &Cubit::stateChanged, this, [this](const QString &state) {
        if (_rows.size() != _cubit->payments().size() || state == QStringLiteral("RemovePayment")
            || state == QStringLiteral("GetSuppliers"))
            rebuildRows();
        else
            refreshRows();
    });
    rebuildRows();
    build();
}

// Drops all rows and makes one per payment, with handlers bound to the new positions. The new
// widgets get their entries and values only from the refreshRows() call at the end.
void Payment::rebuildRows()
{
    // Deleted later: a row's own segment may be what asked for the rebuild.
    for (const Row &r : _rows) {
        // The old box lives on until the event loop deletes it, so it is hidden and taken out of
        // the layout now; otherwise old and new rows would show together for a moment.
        r.box->hide();
        _column->removeWidget(r.box);
        r.box->deleteLater();
    }
    _rows.clear();
    // Copied into each method handler below, so a chosen index is resolved against the list as it
    // was at this rebuild.
    const QList<PaymentMethods> methods = _cubit->offeredMethods();
    const int count = int(_cubit->payments().size());
    for (int i = 0; i < count; ++i) {
        Row r;
        r.box = new QWidget(this);
        auto *row = new QHBoxLayout(r.box);
        row->setContentsMargins(0, 2, 0, 2);
        AddExpensesCubit *cubit = _cubit;
        r.method = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("paymentMethod"),
                                                        .translate = false,
                                                        .onChanged =
                                                            [cubit, methods, i](int index) {
                                                                // An index outside the list, such as -1 for no
                                                                // choice, leaves the stored method alone.
                                                                if (index >= 0 && index < methods.size())
                                                                    cubit->setPaymentMethod(methods[index], i);
                                                            }},
                                   r.box);
        r.method->setObjectName(QStringLiteral("expenseMethod%1").arg(i));
        r.account = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("paymentAccount"),
                                                         .translate = false,
                                                         .onChanged =
                                                             [cubit, i](int index) {
                                                                 // The accounts on offer depend on the row's method,
                                                                 // which may have changed since the row was made, so
                                                                 // they are worked out again at each choice. value(i)
                                                                 // yields an empty row instead of failing if the
                                                                 // payment is gone.
                                                                 const auto offered =
                                                                     cubit->offeredAccounts(cubit->payments().value(i).method);
                                                                 if (index >= 0 && index < offered.size())
                                                                     cubit->setPaymentAccounts(offered[index], i);
                                                             }},
                                    r.box);
        r.account->setObjectName(QStringLiteral("expenseAccount%1").arg(i));
        r.amount = new PayFormField(PayFormFieldOptions{.label = QStringLiteral("theAmount"),
                                                        .hint = QStringLiteral("0.00"),
                                                        .onChanged =
                                                            [cubit, i](const QString &text) {
                                                                // When the cubit turns the text down, getRemaining()
                                                                // is called in its place.
                                                                if (!cubit->setAmount(i, text))
                                                                    cubit->getRemaining();
                                                            },
                                                        .source = [cubit, i] { return cubit->payments().value(i).amount; }},
                                    r.box);
        r.amount->setObjectName(QStringLiteral("expenseAmount%1").arg(i));
        // With three payments, rows 0 and 1 get the remove segment and row 2 the add segment. A
        // single row is also the last one, so it offers no removal and the voucher keeps at least
        // one payment row here.
        const bool last = i == count - 1;
        r.segment = new AppText(
            AppTextOptions{.translation = last ? QStringLiteral("addPaymentMethod") : QStringLiteral("removePaymentMethod"),
                           .color = AppColors::white(),
                           .size = Length::sp(10),
                           .padding = QMargins(7, 3, 7, 3),
                           .onTap =
                               [cubit, last, i, this] {
                                   if (last)
                                       cubit->addPayment(this);
                                   else
                                       cubit->removePayment(i);
                               }},
            r.box);
        r.segment->setObjectName(QStringLiteral("expensePaymentSegment%1").arg(i));
        // Without this Qt would not paint the palette's Window colour set below, and the white
        // text would lose its coloured ground.
        r.segment->setAutoFillBackground(true);
        QPalette p = r.segment->palette();
        p.setColor(QPalette::Window, last ? AppColors::primaryColorAccentLight() : AppColors::deepRed());
        r.segment->setPalette(p);
        row->addWidget(r.method, 1);
        row->addWidget(r.account, 1);
        row->addWidget(r.amount, 1);
        row->addWidget(r.segment, 1);
        _column->addWidget(r.box);
        _rows.append(r);
    }
    refreshRows();
}

// Fills the existing rows from the cubit and creates no widgets, so it can run on any state and
// after a language switch.
void Payment::refreshRows()
{
    // Names in the language of the moment (this runs again after a switch).
    QStringList methodNames;
    for (const PaymentMethods &m : _cubit->offeredMethods())
        methodNames << AppName::translate(m.arName, m.enName, _session.language);
    const QList<PaymentMethods> methods = _cubit->offeredMethods();
    // Stops at the shorter of the two lists, because build() can call this when the rows have not
    // yet caught up with the payments.
    for (int i = 0; i < _rows.size() && i < _cubit->payments().size(); ++i) {
        // Each row shows the method and the account it holds: those are posted.
        const ExpensePaymentRow &stored = _cubit->payments().at(i);
        _rows[i].method->setEntries(methodNames);
        // A row without a method, or with one that is no longer offered, gives -1, as indexOf()
        // does when it finds nothing.
        _rows[i].method->setCurrent(stored.method ? int(methods.indexOf(*stored.method)) : -1);
        QStringList accounts;
        int held = -1;
        for (const PaymentAccounts &a : _cubit->offeredAccounts(stored.method)) {
            // The test of a.id keeps two accounts that both lack an id from passing for the same
            // one. The size is read before the name is appended, so it equals the entry's index: a
            // match on the third account finds two names and gives 2.
            if (stored.account && a.id && a.id == stored.account->id)
                held = int(accounts.size());
            accounts << accountName(a, _session.language);
        }
        _rows[i].account->setEntries(accounts);
        // Set after the entries, since the index counts in the new list. It stays -1 when the
        // stored account is not among those offered for the method.
        _rows[i].account->setCurrent(held);
        _rows[i].amount->showText(stored.amount);
    }
}

// Renews only the texts and selections; the rows themselves are left as they are.
void Payment::build()
{
    refreshRows();
}

} // namespace expenses
