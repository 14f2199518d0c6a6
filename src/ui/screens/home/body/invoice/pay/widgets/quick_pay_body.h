#pragma once

#include "ui/screens/home/body/invoice/pay/widgets/pay_view.h"

class AppButton;
class AppText;
class InvoiceCubit;
class PayCubit;
class PayFormField;
class Session;
class QHBoxLayout;
class QVBoxLayout;

// The quick-pay dialog's content, made for the keyboard: the total, the
// amount received, the cash and card amounts (the card refusing more than
// the total; cash above it counts as the amount received), the card's
// approval code, the change with the donation buttons,
// and the finish buttons. F10 finishes without printing. The focus chain
// is received -> cash -> card -> approval code.
class QuickPayBody : public PayView
{
    Q_OBJECT
public:
    QuickPayBody(Session &session, PayCubit *pay, InvoiceCubit *cart, QWidget *parent = nullptr);

    PayFormField *receivedField() const { return _received; }
    PayFormField *cashField() const { return _cash; }
    PayFormField *cardField() const { return _card; }
    PayFormField *approvalField() const { return _approval; }
    AppText *remainingText() const { return _remaining; }
    // "change_due" (what goes back to the customer) or, when too little was
    // received, "remaining_amount".
    AppText *remainingLabel() const { return _remainingLabel; }
    AppButton *finishButton() const { return _finish; }
    // Focuses the first field of the chain for the dialog's mode, its
    // amount selected: what the cashier types replaces it.
    void focusFirst();

protected:
    // The first time it shows, before the dialog hands the keyboard to any
    // field, the first field takes it: keys typed at once land there.
    void showEvent(QShowEvent *event) override;

private:
    // The parts of the content, top to bottom: the received, cash and card
    // fields; the card's approval code; the finish buttons.
    void addAmountFields(QVBoxLayout *layout);
    void addApprovalField(QVBoxLayout *layout);
    void addFinishButtons(QVBoxLayout *layout);
    void redraw();
    void fitCaptions();
    void reserveDonations();
    // Cash typed above the total: the amount received, where typing goes on.
    void handedOver(const QString &typed);
    void finish(bool printing);

    PayCubit *_pay;
    QString _currency;
    AppText *_total;
    PayFormField *_received;
    PayFormField *_cash;
    PayFormField *_card;
    PayFormField *_approval;
    AppText *_remaining;
    AppText *_remainingLabel;
    QHBoxLayout *_buttons;
    // The donation buttons' own row, below the finish buttons and as big as
    // they need from the start: buttons that come and go while the cashier
    // types never move what is under the pointer.
    QWidget *_donations = nullptr;
    AppButton *_donateRemaining = nullptr;
    AppButton *_donateFraction = nullptr;
    qint64 _donatedFor = -1;
    bool _donateSaving = false;
    bool _focusedOnce = false;
    AppButton *_finishWithoutPrinting;
    AppButton *_finish;
    AppButton *_exit;
};
