/*
 * Builds the quick payment form: received, cash and card amounts, an approval code and the finish
 * buttons. Each edit goes into the payment holder, which is asked for the new remaining amount;
 * redraw() then reads the total, the change and the saving state back from the holder, so the form
 * keeps no amounts of its own to pay with. The buttons, F10 and Enter in the cash or approval
 * field meet in finish(). Cash typed above the total takes a detour: the filter caps the field and
 * handedOver() moves the typed amount to the received field.
 */
#include "ui/screens/home/body/invoice/pay/widgets/quick_pay_body.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/pricing/money.h"
#include "core/repository/settings_repository.h"
#include "core/session/session.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pay/widgets/limit_input_filter.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"
#include "ui/screens/home/body/invoice/pay/widgets/pay_sections.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/dialog_frame.h"

namespace {

// Without a key the label starts empty; the total and remaining labels are made this way and get
// their text in redraw().
AppText *bigText(QWidget *parent, const QString &key = {})
{
    return new AppText(AppTextOptions{.translation = key, .size = Length::sp(16), .fontWeight = 700}, parent);
}

// Cash typed above what is due is what the customer handed over: the cash
// then pays the whole total and the typed amount is handed on as the
// amount received (the change follows from it). Below the total, cash is
// the part paid in cash and the card takes the rest.
class TenderedCashFilter : public TextInputFormatter
{
public:
    // total is asked at every edit, so the cap follows a discount given while the dialog is open.
    TenderedCashFilter(std::function<Money()> total, std::function<void(const QString &)> handedOver)
        : _total(std::move(total)), _handedOver(std::move(handedOver))
    {
    }
    // With 80.00 due, "80" passes unchanged, while "100" is reported through _handedOver and the
    // field gets the total's text instead.
    QString format(const QString &oldText, const QString &newText) const override
    {
        Q_UNUSED(oldText)
        bool ok = false;
        const double value = newText.toDouble(&ok);
        if (newText.trimmed().isEmpty() || !ok || Money::of(value) <= _total())
            return newText;
        _handedOver(newText);
        return _total().text();
    }

private:
    std::function<Money()> _total;
    std::function<void(const QString &)> _handedOver;
};

} // namespace

// Builds the rows from top to bottom. The order matters: the focus chain needs all four fields,
// and the refresh callback at the end needs every label and button that redraw() touches.
QuickPayBody::QuickPayBody(Session &session, PayCubit *pay, InvoiceCubit *cart, QWidget *parent) : PayView(parent), _pay(pay)
{
    // Read once here: it decides both on the donation field and on the row of donation buttons, so
    // a later change of the setting doesn't reach an open form.
    const bool charity = SettingsRepository(session.store()).charity();
    Q_UNUSED(cart)
    const auto &init = pay->initData();
    // The leading space is part of the suffix, as redraw() appends it directly to the amounts.
    // Without init data or a currency only blanks follow the number.
    _currency = QStringLiteral(" ") + (init && init->currency ? AppText::currency(init->currency) : QStringLiteral(" "));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(Length::h(5).rounded());

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(bigText(this, QStringLiteral("totalAmount")));
    totalRow->addStretch(1);
    _total = bigText(this);
    _total->setObjectName(QStringLiteral("quickTotal"));
    totalRow->addWidget(_total);
    layout->addLayout(totalRow);

    addAmountFields(layout);
    if (charity)
        layout->addWidget(PaySections::donation(pay, this));
    addApprovalField(layout);

    // The chain given to the fields and the Tab order below follow the same path: received, cash,
    // card, approval. The donation field, when shown, isn't part of it.
    _received->setNext(_cash);
    _cash->setNext(_card);
    _card->setNext(_approval);
    setTabOrder(_received->editor(), _cash->editor());
    setTabOrder(_cash->editor(), _card->editor());
    setTabOrder(_card->editor(), _approval->editor());

    auto *remainingRow = new QHBoxLayout;
    _remainingLabel = bigText(this, QStringLiteral("change_due"));
    remainingRow->addWidget(_remainingLabel);
    remainingRow->addStretch(1);
    _remaining = bigText(this);
    _remaining->setObjectName(QStringLiteral("quickRemaining"));
    remainingRow->addWidget(_remaining);
    layout->addLayout(remainingRow);

    addFinishButtons(layout);
    if (charity) {
        _donations = new QWidget(this);
        _donations->setObjectName(QStringLiteral("donations"));
        auto *row = new QHBoxLayout(_donations);
        row->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(_donations);
        // Needs _donations with its layout in place, since it measures sample buttons inside that
        // widget and reads the layout's spacing.
        reserveDonations();
    }

    // F10: finish without printing. A held key repeats; the holder refuses
    // every press while a sale is on its way.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // Works while the focus is on this form or on a widget inside it, so F10 also finishes from
    // within an amount field.
    f10->setContext(Qt::WidgetWithChildrenShortcut);
    f10->setAutoRepeat(false);
    connect(f10, &QShortcut::activated, this, [this] { finish(false); });
    setToolTip(QStringLiteral("F10: ") + AppText::translate(this, QStringLiteral("no printing")));

    // Stays last: setRefresh() calls redraw() at once, and redraw() uses the labels, the finish
    // button and the donation row without creating them.
    setRefresh([this] { redraw(); });
}

// The three amounts share one list in the holder: index 0 is cash, 1 is card and 2 is what was
// received. Source and onChanged of a field must use the same index. The callbacks keep the bare
// holder pointer, so the holder has to outlive the fields.
void QuickPayBody::addAmountFields(QVBoxLayout *layout)
{
    PayCubit *pay = _pay;
    const auto overTotal = [pay] { return pay->totalAfterDiscount(); };
    PayFormFieldOptions received;
    received.label = QStringLiteral("paid");
    received.hint = QStringLiteral("0.00");
    received.source = [pay] { return pay->amountTexts().value(2); };
    received.onChanged = [pay](const QString &text) {
        pay->setAmountText(2, text);
        pay->getQuickRemaining();
    };
    _received = new PayFormField(received, this);
    _received->setObjectName(QStringLiteral("receivedField"));
    layout->addWidget(_received);

    auto *amounts = new QHBoxLayout;
    PayFormFieldOptions cash;
    cash.label = QStringLiteral("cash");
    cash.hint = QStringLiteral("0.00");
    // The filter runs while the cash field is still being edited, so moving text and focus is
    // queued until control is back in the event loop. With this as context, the call is dropped if
    // the form is gone by then.
    cash.formatters.push_back(std::make_shared<TenderedCashFilter>(overTotal, [this](const QString &typed) {
        // After the cash field has taken the total: the typing goes on in the received field.
        QMetaObject::invokeMethod(this, [this, typed] { handedOver(typed); }, Qt::QueuedConnection);
    }));
    cash.source = [pay] { return pay->amountTexts().value(0); };
    cash.onChanged = [pay](const QString &text) {
        pay->setAmountText(0, text);
        // The flag tells the holder which side was edited, true for cash and false for card; an
        // edit of the received amount passes none.
        pay->getQuickRemaining(true);
    };
    // If the card has an amount, or the holder isn't in cash-first mode, Enter moves on to the
    // card field instead.
    cash.onSubmitted = [this, pay](const QString &) {
        // With the whole sale on cash, Enter here finishes it.
        if (pay->cashFirst() && pay->amountTexts().value(1).isEmpty())
            finish(true);
        else
            _card->focusInput();
    };
    _cash = new PayFormField(cash, this);
    _cash->setObjectName(QStringLiteral("cashField"));
    PayFormFieldOptions card;
    card.label = QStringLiteral("mada");
    card.hint = QStringLiteral("0.00");
    // The limit is handed over as a callback rather than as a number, because the total can change
    // after the field is built.
    card.formatters.push_back(std::make_shared<LimitInputFilter>(overTotal));
    card.source = [pay] { return pay->amountTexts().value(1); };
    card.onChanged = [pay](const QString &text) {
        pay->setAmountText(1, text);
        pay->getQuickRemaining(false);
    };
    _card = new PayFormField(card, this);
    _card->setObjectName(QStringLiteral("cardField"));
    amounts->addWidget(_cash, 1);
    amounts->addWidget(_card, 1);
    layout->addLayout(amounts);
}

void QuickPayBody::addApprovalField(QVBoxLayout *layout)
{
    PayCubit *pay = _pay;
    PayFormFieldOptions approval;
    approval.label = QStringLiteral("approval_code");
    approval.number = false;
    approval.done = true;
    approval.source = [pay] { return pay->approvalCode(); };
    approval.onChanged = [pay](const QString &text) { pay->setApprovalCode(text); };
    approval.onSubmitted = [this](const QString &) { finish(true); };
    // The text passed in is ignored: the holder already has it from onChanged and gives back a
    // translation key for the error, or nothing when the code is accepted.
    approval.validate = [this, pay](const QString &) -> std::optional<QString> {
        if (auto key = pay->approvalCodeError())
            return AppText::translate(this, *key);
        return std::nullopt;
    };
    _approval = new PayFormField(approval, this);
    _approval->setObjectName(QStringLiteral("approvalField"));
    layout->addWidget(_approval);
}

void QuickPayBody::addFinishButtons(QVBoxLayout *layout)
{
    _buttons = new QHBoxLayout;
    // Gives the three buttons the same size and corners; only colour, caption and action differ.
    const auto button = [this](const QColor &color, const QString &key, std::function<void()> tap) {
        return new AppButton(color,
                             AppButtonOptions{.translation = key,
                                              .fontSize = Length::sp(11),
                                              .height = Length::h(22),
                                              .borderRadius = AppCorners::smBorder(),
                                              .onTap = std::move(tap)},
                             this);
    };
    _finishWithoutPrinting = button(AppColors::primaryColorAccentLight(), QStringLiteral("finish_wo_printing"), [this] { finish(false); });
    _finishWithoutPrinting->setObjectName(QStringLiteral("finishWithoutPrinting"));
    _finish = button(AppColors::greenLight(), QStringLiteral("finishPay"), [this] { finish(true); });
    _finish->setObjectName(QStringLiteral("finishPay"));
    // Marks this button for the dialog frame as the default action, the one that finishes with
    // printing.
    _finish->setProperty(DialogFrame::defaultActionProperty, true);
    _exit = button(AppColors::red(), QStringLiteral("exit"), [this] {
        if (DialogFrame *frame = DialogFrame::of(this))
            frame->close();
    });
    _exit->setObjectName(QStringLiteral("exit"));
    _buttons->addWidget(_finishWithoutPrinting, 1);
    _buttons->addWidget(_finish, 1);
    _buttons->addWidget(_exit, 1);
    layout->addLayout(_buttons);
}

// Cash-first sales start at the received amount, others at the approval code.
void QuickPayBody::focusFirst()
{
    if (_pay->cashFirst())
        _received->focusInput();
    else
        _approval->focusInput();
}

// Sets the focus on the first show only; when the form is hidden and shown again, the cursor stays
// where the cashier left it.
void QuickPayBody::showEvent(QShowEvent *event)
{
    PayView::showEvent(event);
    if (_focusedOnce)
        return;
    _focusedOnce = true;
    focusFirst();
}

// Runs queued after the cash filter has capped an entry. The holder gets the amount before the
// field does, so the remaining amount is worked out even if there is no line edit to continue in.
void QuickPayBody::handedOver(const QString &typed)
{
    _pay->setAmountText(2, typed);
    _pay->getQuickRemaining();
    QLineEdit *received = _received->lineEdit();
    if (!received)
        return;
    _received->showText(typed);
    received->setFocus(Qt::OtherFocusReason);
    // No selection and the cursor at the end, so the next key extends the number. With 5.00 due,
    // typing 100 in cash jumps here at "10", and the last 0 makes it "100".
    received->deselect();
    received->end(false);
}

// Common end of the buttons, F10 and Enter. The approval check runs only when no sale is being
// saved, and the holder is called whatever that check gives.
void QuickPayBody::finish(bool printing)
{
    if (_pay->isSaving()) {
        _pay->finishPayment(this, printing); // only says "paying"
        return;
    }
    _approval->validate();
    _pay->finishPayment(this, printing);
}

// Runs on every refresh, so it only updates existing widgets; the donation buttons are the
// exception and are replaced when needed.
void QuickPayBody::redraw()
{
    _total->setText(_pay->totalAfterDiscount().text() + _currency);
    // An empty or unreadable donation counts as zero.
    const Money donation = Money::parse(_pay->donationText()).value_or(Money());
    // With 20.00 remaining and a donation of 5.00 the change is 15.00. A remaining amount of
    // -30.00 stays below zero and switches label and colour to what is still owed.
    const Money change = _pay->remaining() - donation;
    _remaining->setText(change.text() + _currency);
    // What goes back to the customer, or in red what is still to be received.
    const bool tooLittle = change < Money();
    _remaining->setColor(tooLittle ? std::optional<QColor>(AppColors::red()) : std::nullopt);
    const QString label = tooLittle ? QStringLiteral("remaining_amount") : QStringLiteral("change_due");
    if (_remainingLabel->options().translation != label)
        _remainingLabel->setTranslation(label);
    _remainingLabel->setColor(tooLittle ? std::optional<QColor>(AppColors::red()) : std::nullopt);
    const bool saving = _pay->state() == QStringLiteral("SaveInvoiceLoading");
    _finish->setEnabledLook(!saving);
    _finish->setLoading(saving);
    fitCaptions();

    // The donation buttons carry their amounts: made again when those change.
    if (_donations) {
        // Counted in whole hundredths to keep the split exact: 20.75 gives 2075 and a fraction of
        // 75, so the buttons offer 20.75 and 0.75. At 20.00 the fraction is 0 and only the first
        // button is made.
        const qint64 left = _pay->remaining().inHalalas();
        const qint64 fraction = left % 100;
        // Nothing that the buttons show has changed, so the present ones stay. This return also
        // ends redraw(), so steps that must always run belong above it.
        if (left == _donatedFor && saving == _donateSaving)
            return;
        _donatedFor = left;
        _donateSaving = saving;
        for (AppButton *gone : {_donateRemaining, _donateFraction})
            if (gone) {
                // Hidden at once so the old button leaves the row, but deleted later: a redraw may
                // be running inside that button's own tap.
                gone->hide();
                gone->deleteLater();
            }
        // Cleared before the new ones are made, because the insert position below depends on
        // whether the first button exists.
        _donateRemaining = nullptr;
        _donateFraction = nullptr;
        const auto make = [this, saving](const QString &key, qint64 amount, bool whole) {
            auto *b = new AppButton(AppColors::primaryColorAccentLight(),
                                    AppButtonOptions{.translation = key,
                                                     .suffixTranslation = QStringLiteral("(%1)").arg(Money::text2(double(amount) / 100)),
                                                     .fontSize = Length::sp(11),
                                                     .height = Length::h(22),
                                                     .borderRadius = AppCorners::smBorder(),
                                                     .enabled = !saving,
                                                     .onTap = [this, whole] { _pay->donate(this, whole); }},
                                    _donations);
            b->setObjectName(whole ? QStringLiteral("donateRemaining") : QStringLiteral("donateFraction"));
            return b;
        };
        auto *row = static_cast<QHBoxLayout *>(_donations->layout());
        if (left != 0) {
            _donateRemaining = make(QStringLiteral("donate_remaining"), left, true);
            row->insertWidget(0, _donateRemaining, 1);
        }
        if (fraction != 0) {
            _donateFraction = make(QStringLiteral("donate_fractures"), fraction, false);
            // Takes the second place after the whole-amount button, or the first when that one is
            // absent.
            row->insertWidget(_donateRemaining ? 1 : 0, _donateFraction, 1);
        }
    }
}

void QuickPayBody::reserveDonations()
{
    // Room for both buttons with an amount of five digits, whether they show
    // or not: neither the dialog's width nor its height follows the typing.
    if (!_donations)
        return;
    int width = 0;
    int height = 0;
    for (const QString &key : {QStringLiteral("donate_remaining"), QStringLiteral("donate_fractures")}) {
        AppButton sample(AppColors::primaryColorAccentLight(),
                         AppButtonOptions{.translation = key,
                                          .suffixTranslation = QStringLiteral("(99999.99)"),
                                          .fontSize = Length::sp(11),
                                          .height = Length::h(22),
                                          .borderRadius = AppCorners::smBorder()},
                         _donations);
        sample.hide();
        // Widths add up because the buttons sit side by side, while the height is the larger of
        // the two. A button without a caption counts with its size hint alone.
        width += std::max(sample.sizeHint().width(), sample.caption() ? sample.caption()->sizeHint().width() + Length::w(6).rounded() : 0);
        height = std::max(height, sample.sizeHint().height());
    }
    // A layout that reports no positive spacing is counted with 6.
    const int spacing = _donations->layout()->spacing() > 0 ? _donations->layout()->spacing() : 6;
    _donations->setMinimumWidth(width + spacing);
    _donations->setFixedHeight(height);
}

// Called from every redraw, so the minimum widths are measured anew and follow a caption that has
// changed.
void QuickPayBody::fitCaptions()
{
    // Each button at least as wide as its caption: the row, and with it the
    // dialog's column, widens rather than cut "Finish without printing".
    for (AppButton *b : {_finishWithoutPrinting, _finish, _exit})
        if (b && b->caption())
            b->setMinimumWidth(std::max(b->sizeHint().width(), b->caption()->sizeHint().width() + Length::w(6).rounded()));
}
