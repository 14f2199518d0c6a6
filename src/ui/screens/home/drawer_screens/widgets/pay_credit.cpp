/*
 * Lets the user pay off a credit invoice: a form with cash, discount, payment method and account,
 * and the function that opens it as a dialog. The figures live in the PayCubit; the inputs write
 * to it, and each of its states runs build(), which redraws the form. Before drawing, build()
 * replaces a method or account that the lists do not offer, so what is shown matches what will be
 * sent. payCredit() must prepare the cubit before it creates the form, because the constructor
 * already reads from it. Only payment row 0 is used here.
 */
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"

#include <QHBoxLayout>

#include "base/future_anchor.h"
#include <algorithm>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "core/pricing/money.h"
#include "core/utils/feedback_bridge.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pay/widgets/limit_input_filter.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_sections.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace {

QString methodName(const PaymentMethods &m, const QString &language)
{
    return AppName::translate(m.arName, m.enName, language);
}

} // namespace

PayCredit::PayCredit(const Session &session, QWidget *openerContext, const CreditInvoice &row, QWidget *parent)
    : BuildableWidget(parent), _session(session), _context(openerContext), _row(row)
{
    setObjectName(QStringLiteral("payCredit"));
    // Both cubits are looked up from the opener's context, as this form has not been placed in its
    // dialog yet.
    _pay = BlocProvider::of<PayCubit>(openerContext);
    const auto *cart = BlocProvider::of<InvoiceCubit>(openerContext);
    // The credit method only for a named customer (not the default first one).
    const bool named = cart && !cart->customers().isEmpty() && cart->selectedCustomer().id != cart->customers().first().id;
    // The cubit's order is kept, so a drop-down index is also an index into _offered. If the first
    // customer has id 1 and is selected, the creditMethodId entry is left out; with customer 7
    // selected it stays. The list is made once and does not follow a later change of customer.
    if (_pay && _pay->initData() && _pay->initData()->paymentMethods)
        for (const PaymentMethods &m : *_pay->initData()->paymentMethods)
            if (named || m.id != PayCubit::creditMethodId)
                _offered.append(m);

    auto pay = _pay;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("totalAmount"), .size = Length::sp(10)}, this));
    _due = new AppText(AppTextOptions{.color = AppColors::primaryColorAccentLight(), .size = Length::sp(14)}, this);
    _due->setObjectName(QStringLiteral("creditDue"));
    column->addWidget(_due);

    auto *fields = new QHBoxLayout;
    // Cash is amount text 0 of the cubit. The limit is passed as a function, not a fixed sum,
    // because the total after discount changes while the form is open.
    _cash = new PayFormField(
        PayFormFieldOptions{.label = QStringLiteral("cash"),
                            .hint = QStringLiteral("0.00"),
                            // Never more than what is due after the discount.
                            .formatters = TextInputFormatters{std::make_shared<LimitInputFilter>(
                                [pay] { return pay ? pay->totalAfterDiscount() : Money(); })},
                            .onChanged =
                                [pay](const QString &text) {
                                    if (pay)
                                        pay->setAmountText(0, text);
                                },
                            .source = [pay] { return pay && !pay->amountTexts().isEmpty() ? pay->amountTexts().first() : QString(); }},
        this);
    _cash->setObjectName(QStringLiteral("creditCash"));
    _discount = new PayFormField(
        PayFormFieldOptions{.label = QStringLiteral("discountAmount"),
                            .hint = QStringLiteral("0.00"),
                            // Never more than what is left on the invoice.
                            .formatters = TextInputFormatters{std::make_shared<LimitInputFilter>(
                                [pay] { return pay ? pay->creditLeft() : Money(); })},
                            .onChanged =
                                [pay](const QString &text) {
                                    if (!pay)
                                        return;
                                    // The text is stored first because changeCreditDiscount()
                                    // takes no argument and has to work from what the cubit holds.
                                    pay->setDiscountText(1, text);
                                    pay->changeCreditDiscount();
                                },
                            .source = [pay] { return pay ? pay->discountText(1) : QString(); }},
        this);
    _discount->setObjectName(QStringLiteral("creditDiscount"));
    _cash->setNext(_discount);
    fields->addWidget(_cash, 1);
    fields->addWidget(_discount, 1);
    column->addLayout(fields);

    auto *choices = new QHBoxLayout;
    QStringList methodNames;
    for (const PaymentMethods &m : std::as_const(_offered))
        methodNames << methodName(m, _session.language);
    _methods = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("paymentMethod"),
                                                    .entries = methodNames,
                                                    .translate = false,
                                                    .onChanged =
                                                        [this](int index) {
                                                            // Guards against -1, which stands for no selection,
                                                            // and against an index past the offered methods.
                                                            if (_pay && index >= 0 && index < _offered.size())
                                                                _pay->setPaymentMethod(_offered[index], 0);
                                                        }},
                               this);
    _accounts = new PayDropdown(PayDropdown::Options{.label = QStringLiteral("paymentAccount"),
                                                     .translate = false,
                                                     .onChanged =
                                                         [this](int index) {
                                                             // On credit the list shows the customer's name while
                                                             // _accountChoices is empty. Picking that entry fails
                                                             // the range test, so no payment account is set.
                                                             if (_pay && index >= 0 && index < _accountChoices.size())
                                                                 _pay->setPaymentAccounts(_accountChoices[index], 0);
                                                         }},
                                this);
    choices->addWidget(_methods, 1);
    choices->addWidget(_accounts, 1);
    column->addLayout(choices);

    auto *buttons = new QHBoxLayout;
    _finish = new AppButton(AppColors::greenLight(), AppButtonOptions{.translation = QStringLiteral("finishPay"),
                                                                      .fontSize = Length::sp(10),
                                                                      .height = Length::h(25),
                                                                      .onTap = [this] { finish(); }},
                            this);
    _exit = new AppButton(AppColors::accentRed(), AppButtonOptions{.translation = QStringLiteral("exit"),
                                                                   .fontSize = Length::sp(10),
                                                                   .height = Length::h(25),
                                                                   .onTap =
                                                                       [this] {
                                                                           // of() can give null when the form is not inside a
                                                                           // dialog frame; the tap then does nothing.
                                                                           if (DialogFrame *frame = DialogFrame::of(this))
                                                                               frame->close();
                                                                       }},
                          this);
    buttons->addWidget(_finish, 1);
    buttons->addWidget(_exit, 1);
    column->addLayout(buttons);

    // Connected after all the widgets exist, since build() uses them without checking. The
    // connection ends with the form.
    if (_pay)
        connect(_pay, &Cubit::stateChanged, this, [this] { build(); });
    build();
}

QList<PaymentAccounts> PayCredit::accountChoices() const
{
    if (!_pay || !_pay->initData() || !_pay->initData()->paymentAccounts)
        return {};
    // value(0) gives a default PaymentMethods when the cubit holds no row yet, so this works
    // before a method is set.
    return _pay->accountsFor(_pay->paymentMethods().value(0));
}

void PayCredit::finish()
{
    // One payment at a time: the button takes no tap while one is on its way.
    if (!_pay || _pay->isPayingCredit())
        return;
    _pay->payCredit(this, _row);
}

// Runs in up to three passes. Say row 0 holds method 9 while 1 and 2 are offered: the first pass
// sets method 1 and returns, the next may set the first account and return, and the last one
// draws. Each correction returns at once because the state it causes starts a fresh pass, and the
// values read in this one are out of date.
void PayCredit::build()
{
    if (!_pay)
        return;
    // What the drop-downs show is what is sent: a row holding a method or
    // an account the lists do not offer takes the first one shown.
    const PaymentMethods current = _pay->paymentMethods().value(0);
    const bool methodOffered = std::any_of(_offered.cbegin(), _offered.cend(),
                                           [&](const PaymentMethods &m) { return m.id == current.id; });
    // With no methods offered there is nothing to fall back on, and first() must not be called on
    // an empty list, so the pass goes on and draws.
    if (!methodOffered && !_offered.isEmpty()) {
        _pay->setPaymentMethod(_offered.first(), 0);
        return; // rebuilt on the state
    }
    // The credit method is left out of this check: its payment goes to the customer, so the
    // account list does not apply.
    if (current.id != PayCubit::creditMethodId) {
        const QList<PaymentAccounts> choices = accountChoices();
        const auto account = _pay->paymentAccounts().value(0).id;
        const bool accountOffered = std::any_of(choices.cbegin(), choices.cend(),
                                                [&](const PaymentAccounts &a) { return a.id == account; });
        // A method without any accounts is left as it is; drawing goes on with an empty account
        // list.
        if (!accountOffered && !choices.isEmpty()) {
            _pay->setPaymentAccounts(choices.first(), 0);
            return;
        }
    }
    // Until a currency is loaded, the amount is followed by blanks only.
    const auto &init = _pay->initData();
    const QString currency = init && init->currency ? AppText::currency(init->currency) : QStringLiteral(" ");
    _due->setText(_pay->totalAfterDiscount().text() + QLatin1Char(' ') + currency);
    _cash->showText(_pay->amountTexts().value(0));
    _discount->setHint(QStringLiteral("0.00"));
    const PaymentMethods method = _pay->paymentMethods().value(0);
    // The drop-downs show what row 0 holds: that is what is sent.
    _methods->setCurrent(int(_offered.indexOf(method)));
    QStringList accountNames;
    // -1 means no current account. It stays so on credit and when no listed account matches the
    // held one.
    int heldAccount = -1;
    if (method.id == PayCubit::creditMethodId) {
        // On credit the payment goes to the cart customer's account.
        const auto *cart = BlocProvider::of<InvoiceCubit>(_context);
        // Emptied so that an account index left from another method cannot be taken for a choice
        // while the customer's name is shown.
        _accountChoices.clear();
        accountNames << (cart ? AppName::translate(cart->selectedCustomer().arName, cart->selectedCustomer().enName,
                                                    _session.language)
                              : QString());
    } else {
        // _accountChoices and accountNames are filled in the same order, so the index the
        // drop-down reports finds the right account.
        _accountChoices = accountChoices();
        for (const PaymentAccounts &a : std::as_const(_accountChoices)) {
            // The first test keeps an account without an id from matching a payment row whose id
            // is also unset. The size is read before the name is added, so for the third account
            // it is 2, which is that account's index.
            if (a.id && a.id == _pay->paymentAccounts().value(0).id)
                heldAccount = int(accountNames.size());
            accountNames << PaySections::accountName(a, _session.language);
        }
    }
    // The entries go in before the current index, which refers to the new list.
    _accounts->setEntries(accountNames);
    _accounts->setCurrent(heldAccount);
    // This sets the button's look; finish() makes its own test of isPayingCredit() before it pays.
    _finish->setEnabledLook(!_pay->isPayingCredit());
}

QFuture<void> payCredit(const Session &session, QWidget *openerContext, const CreditInvoice &row)
{
    auto *pay = BlocProvider::of<PayCubit>(openerContext);
    // The finished future lets a caller that waits for the dialog carry on at once.
    if (!pay || !pay->initData()) {
        // Still loading, or the load failed: nothing to pay with yet.
        Feedback::toast(QStringLiteral("paymentLoading"), openerContext);
        return QtFuture::makeReadyFuture();
    }
    // The order matters: init() comes first, then prepareCreditPayment() loads this invoice's
    // figures, and only then is the form made, whose constructor draws from them.
    pay->init(openerContext, false);
    pay->prepareCreditPayment(row);
    auto *form = new PayCredit(session, openerContext, row);
    // The cart refuses changes (a scan) while the payment is open: its
    // holder is the one this payment's figures are in.
    pay->setPaymentOpen(true);
    // The dialog gets no actions or cancel text of its own because the form brings its finish and
    // exit buttons. When the dialog's future completes, the continuation clears the open flag so
    // the cart takes changes again; whileAlive ties that call to the cubit, which may be gone by
    // then.
    return AppDialogs::showAlertDialog(openerContext, AppAlertDialogOptions{.title = QStringLiteral("addPay"),
                                                                           .children = {form},
                                                                           .cancelText = std::nullopt,
                                                                           .hasActions = false,
                                                                           .isPay = true,
                                                                           .payCubit = pay})
        .then(futureAnchor(), whileAlive(pay, [pay] { pay->setPaymentOpen(false); }));
}
