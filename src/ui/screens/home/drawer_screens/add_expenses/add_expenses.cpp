/*
 * Lays out the expense voucher as one scrolling column and keeps it in step with a single cubit
 * that holds the data. Input goes from the widgets into the cubit through small callbacks, and the
 * cubit's state signal brings the results back to the head fields and the totals. The constructor
 * builds the widgets first, then connects, then starts the cubit, because the state handler uses
 * the frame, the totals and the fields. The supplier drop-down is made later, when its data has
 * arrived.
 */
#include "core/session/session.h"
#include "ui/screens/home/drawer_screens/add_expenses/add_expenses.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/helpers/app_name.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/payment.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/product_selection.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/product_list/selected_products_list.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/receipt.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/total_item.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/screens/home/drawer_screens/add_expenses/click_filter.h"
#include "ui/widgets/app_card.h"

namespace expenses {
AddExpenses::AddExpenses(Session &session, QWidget *parent)
    : BuildableWidget(parent), _session(session), _cubit(new AddExpensesCubit(session, this))
{
    setObjectName(QStringLiteral("addExpensesScreen"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // 1. The voucher head; the supplier drop-down joins once the suppliers are in.
    _head = new QHBoxLayout;
    // The field callbacks capture this local pointer, so they depend on the cubit and not on the
    // screen object.
    AddExpensesCubit *cubit = _cubit;
    _invoiceNo = new PayFormField(PayFormFieldOptions{.label = QStringLiteral("supplier_invoice_no"),
                                                      .number = false,
                                                      .onChanged = [cubit](const QString &t) { cubit->setInvoiceNo(t); },
                                                      .source = [cubit] { return cubit->invoiceNo(); }});
    _invoiceNo->setObjectName(QStringLiteral("expenseInvoiceNo"));
    _date = new PayFormField(PayFormFieldOptions{.label = QStringLiteral("date"),
                                                 .number = false,
                                                 .enabled = false,
                                                 .source = [cubit] { return cubit->dateText(); }});
    _date->setObjectName(QStringLiteral("expenseDate"));
    // The filter is a child of the field it watches, so the two go together. The field is disabled
    // to keep typing out, and a mouse release on it opens the picker instead.
    _date->installEventFilter(new ClickFilter([this] { selectDate(); }, _date));
    _head->addWidget(_invoiceNo, 1);
    _head->addWidget(_date, 1);
    column->addLayout(_head);

    // 2. The product picker.
    _selection = new ProductSelection(session, [cubit](const Items &line) { cubit->addProd(line); }, this);
    column->addWidget(_selection);

    // 3. The lines and the totals.
    auto *card = new QWidget;
    auto *cardColumn = new QVBoxLayout(card);
    _lines = new SelectedProductsList(session, _cubit, card);
    cardColumn->addWidget(_lines);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    cardColumn->addWidget(divider);
    auto *totals = new QHBoxLayout;
    // The order is shared with the values in stateChanged() and with the index of total(): a title
    // added or moved here needs the same change there.
    const QStringList titles{QStringLiteral("subTotal"), QStringLiteral("tax"), QStringLiteral("count"),
                             QStringLiteral("discount"), QStringLiteral("total")};
    for (const QString &t : titles) {
        auto *item = new TotalItem(t, QString(), card);
        _totals.append(item);
        totals->addWidget(item, 1);
    }
    cardColumn->addLayout(totals);
    column->addWidget(new AppCard(AppCardOptions{.content = card, .shadow = true, .fullWidth = true}));

    // 4. Payments; 5. the receipt.
    _payments = new Payment(session, _cubit, body);
    column->addWidget(_payments);
    _receipt = new Receipt(_cubit, body);
    column->addWidget(_receipt);
    column->addStretch();

    _frame = Temp::fill(this, BlocProvider::of<DrawerCubit>(parent),
                        Temp::Options{.title = QStringLiteral("add_expenses"),
                                      .body = {Temp::scrolling(body)},
                                      .onSave = [this] { save(); }});
    // The payment rows connected themselves in their own constructor, so for a given state they
    // are brought up to date before this handler runs.
    connect(_cubit, &Cubit::stateChanged, this, &AddExpenses::stateChanged);
    _cubit->init(this);
    // Run once by hand, so that the totals and the head fields are filled even if init() emits no
    // state.
    stateChanged(_cubit->state());
    build();
}

// The cubit is a child of the screen and is deleted by the QObject base after this body, so it is
// still whole when it is closed.
AddExpenses::~AddExpenses() { _cubit->close(); }

void AddExpenses::save()
{
    _cubit->addExpenses(this);
}

// Returns at once: open() does not wait for the user, and the choice reaches the cubit later
// through the dialog's finished signal. Each call makes a new dialog, which deletes itself when
// closed.
void AddExpenses::selectDate()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("expenseDatePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    // The two limits bound what the user can pick and so what selectedDate() can hand to the
    // cubit.
    calendar->setMinimumDate(QDate(2020, 1, 1));
    calendar->setMaximumDate(QDate(2050, 1, 1));
    calendar->setSelectedDate(_cubit->selectedDate());
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // A double click or Enter on a day accepts the dialog without the Ok button.
    connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // The guard turns null once the cubit is destroyed, so a dialog that finishes after that does
    // nothing.
    const QPointer<AddExpensesCubit> cubit(_cubit);
    // Closing deletes the dialog only from the event loop, so the calendar can still be read here.
    // Cancel and Escape pass no date at all, which lets the cubit tell them from a chosen day.
    connect(dialog, &QDialog::finished, dialog, [cubit, calendar](int result) {
        if (cubit)
            cubit->selectDate(result == QDialog::Accepted ? std::optional<QDate>(calendar->selectedDate())
                                                          : std::nullopt);
    });
    dialog->open();
}

// Makes the drop-down on the first call that finds suppliers and only renews its entries on later
// ones, so the widget and its place in the head stay the same.
void AddExpenses::refreshSuppliers()
{
    const auto &suppliers = _cubit->suppliers();
    // Until the suppliers are loaded there is no drop-down, and supplierDropdown() returns null.
    if (!suppliers)
        return;
    QStringList names;
    // One name per supplier in list order, because the handler below turns the chosen entry index
    // straight back into a position in that list.
    for (const Supplier &s : *suppliers)
        names << AppName::translate(s.arName, s.enName, _session.language);
    if (!_supplier) {
        AddExpensesCubit *cubit = _cubit;
        _supplier = new PayDropdown(PayDropdown::Options{.entries = names,
                                                         .translate = false,
                                                         .onChanged =
                                                             [cubit](int index) {
                                                                 // The list is fetched again at the moment of choice,
                                                                 // not captured, so the index is checked against the
                                                                 // current size. An index of -1, or one past the end,
                                                                 // changes nothing.
                                                                 const auto &list = cubit->suppliers();
                                                                 if (list && index >= 0 && index < list->size())
                                                                     cubit->setSupplier(list->at(index));
                                                             }});
        _supplier->setObjectName(QStringLiteral("expenseSupplier"));
        // Position 0 puts it ahead of the invoice number and the date, which the constructor has
        // already added.
        _head->insertWidget(0, _supplier, 1);
    } else {
        _supplier->setEntries(names);
    }
}

// Copies the cubit's current values into the widgets on each state, whatever its name; two state
// names have an extra effect, one for the loading flag and one for the suppliers.
void AddExpenses::stateChanged(const QString &state)
{
    _frame->setLoading(state == QStringLiteral("AddExpensesLoading"));
    if (state == QStringLiteral("GetSuppliers"))
        refreshSuppliers();
    // Matched to the total items by position: values[1] is the tax text and goes to the item
    // titled tax. The list must hold at least as many texts as there are items, or the loop reads
    // past its end.
    const QStringList values{_cubit->subTotalText(), _cubit->taxText(), _cubit->countText(), _cubit->discountText(),
                             _cubit->totalText()};
    for (int i = 0; i < _totals.size(); ++i)
        _totals[i]->setValue(values[i]);
    // Both fields are written back from the cubit, so they show what it holds, such as the date
    // just picked in the dialog.
    _invoiceNo->showText(_cubit->invoiceNo());
    _date->showText(_cubit->dateText());
}

} // namespace expenses
