/*
 * Builds the form for closing a shift and passes what the user enters straight to the drawer
 * cubit. The form keeps no result of its own: the cubit receives a default account on
 * construction, then each change of the cash text and of the account. Whoever confirms the dialog
 * therefore reads the values from the cubit. The cubits are looked up from parentContext, because
 * the body may be created without a parent.
 */
#include "ui/screens/home/drawer_screens/todays_sales/close_shift_body.h"

#include <QVBoxLayout>

#include "core/cubit/home/drawer/drawer_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pay/widgets/money_input_filter.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"

CloseShiftBody::CloseShiftBody(const QString &language, QWidget *parentContext, QWidget *parent)
    : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("closeShiftBody"));
    _drawer = BlocProvider::of<DrawerCubit>(parentContext);
    const auto *pay = BlocProvider::of<PayCubit>(parentContext);
    // The list stays empty when the pay cubit, its start-up data or the accounts are absent; the
    // form then opens without a chosen account.
    QList<PaymentAccounts> accounts;
    if (pay && pay->initData() && pay->initData()->paymentAccounts)
        accounts = *pay->initData()->paymentAccounts;
    // The default is set here, so closing works without touching the dropdown. It also replaces an
    // account left in the cubit by an earlier dialog.
    if (_drawer)
        _drawer->setCloseAccountId(accounts.isEmpty() ? std::nullopt : accounts.first().id);
    // Every account but the last is offered.
    QList<PaymentAccounts> offered = accounts;
    // removeLast() must not be called on an empty list. With accounts A, B and C, A is preset and
    // A and B are offered.
    if (!offered.isEmpty())
        offered.removeLast();
    QStringList names;
    // An account without a name in one language falls back to its text. The names keep the order
    // of the offered accounts, because the dropdown reports a position that is looked up in that
    // list.
    for (const PaymentAccounts &a : offered)
        names << AppName::translate(a.arName ? a.arName : a.text, a.enName ? a.enName : a.text, language);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("totalCash"), .size = Length::sp(10)}, this));
    // The handlers capture this weak pointer instead of the widget, and it turns null if the cubit
    // is destroyed first.
    auto drawer = _drawer;
    // Counted cash: digits with one point; never negative.
    _cash = new AppFormField(FormFieldOptions{.boxHeight = 40,
                                              .text = drawer ? drawer->closeCashText() : QString(),
                                              .formatters = TextInputFormatters{std::make_shared<MoneyInputFilter>()},
                                              .hint = QStringLiteral("0.00"),
                                              .keyboardType = TextInputType::number(false, true),
                                              .onChanged =
                                                  [drawer](const QString &text) {
                                                      if (drawer)
                                                          drawer->setCloseCashText(text);
                                                  },
                                              .radius = 6,
                                              .size = 12},
                             this);
    _cash->setObjectName(QStringLiteral("closeCashField"));
    column->addWidget(_cash);
    column->addWidget(
        new AppText(AppTextOptions{.translation = QStringLiteral("paymentAccount"), .size = Length::sp(10)}, this));
    // The names are already in the chosen language, so the dropdown must not translate them as
    // keys.
    _accounts = new PayDropdown(PayDropdown::Options{.entries = names,
                                                     .translate = false,
                                                     .onChanged =
                                                         [drawer, offered](int index) {
                                                             // The range check drops a position that names no
                                                             // offered account, such as -1, and the previous
                                                             // account stays set.
                                                             if (drawer && index >= 0 && index < offered.size())
                                                                 drawer->setCloseAccountId(offered[index].id);
                                                         }},
                                this);
    column->addWidget(_accounts);
}
