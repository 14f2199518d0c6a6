/*
 * Builds the customer form as a grid of field widgets bound to one cubit and hands it to the
 * shared frame, whose button runs action(). The button has two phases, told apart by checkDone():
 * the lookup first, the save after it. States emitted by the cubit come back through
 * stateChanged(), which renews the loading flag, the button caption and the fields.
 */
#include "core/session/session.h"
#include "ui/screens/home/drawer_screens/add_customer.h"

#include <QGridLayout>

#include "core/cubit/home/drawer/add_customer_cubit.h"
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/screens/home/drawer_screens/widgets/add_customer_item.h"
#include "ui/screens/home/drawer_screens/widgets/tmp.h"
#include "ui/widgets/app_button.h"

AddCustomer::AddCustomer(Session &session, QWidget *parent)
    : BuildableWidget(parent), _cubit(new AddCustomerCubit(session, this))
{
    setObjectName(QStringLiteral("addCustomerScreen"));
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(12);
    for (int i = 0; i < AddCustomerCubit::fieldCount; ++i) {
        auto *item = new AddCustomerItem(_cubit, i, grid);
        _items.append(item);
        // Fills the grid row by row, three fields to a row: index 4 lands in row 1, column 1.
        layout->addWidget(item, i / 3, i % 3);
    }
    for (int c = 0; c < 3; ++c)
        layout->setColumnStretch(c, 1);

    DrawerCubit *drawer = BlocProvider::of<DrawerCubit>(parent);
    _frame = Temp::fill(this, drawer,
                        Temp::Options{.title = QStringLiteral("addCustomer"),
                                      .body = {grid},
                                      .onSave = [this] { action(); },
                                      .saveText = _cubit->checkDone() ? QStringLiteral("save")
                                                                      : QStringLiteral("check_customer")});
    // Connected after _frame and _items are set, since stateChanged() uses both, and before
    // init(), so that a state emitted there is not missed.
    connect(_cubit, &Cubit::stateChanged, this, &AddCustomer::stateChanged);
    _cubit->init(drawer, BlocProvider::of<InvoiceCubit>(parent));
    build();
}

// The cubit is a child object, so the QObject base deletes it after this body has run; here it can
// still be called.
AddCustomer::~AddCustomer() { _cubit->close(); }

void AddCustomer::action()
{
    if (_cubit->checkDone())
        _cubit->addCustomer(this);
    else
        _cubit->checkCustomer();
}

void AddCustomer::stateChanged(const QString &state)
{
    _frame->setLoading(state == QStringLiteral("AddCustomerLoading"));
    if (AppButton *save = _frame->saveButton())
        save->setTranslation(_cubit->checkDone() ? QStringLiteral("save") : QStringLiteral("check_customer"));
    for (AddCustomerItem *item : _items)
        item->refresh();
}
