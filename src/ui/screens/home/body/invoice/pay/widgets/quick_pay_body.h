#pragma once

#include "ui/screens/home/body/invoice/pay/widgets/pay_view.h"

class AppButton;
class AppText;
class InvoiceCubit;
class PayCubit;
class PayFormField;
class QHBoxLayout;

// The quick-pay dialog's content, made for the keyboard: the total, the
// amount received, the cash and card amounts (each refusing more than the
// total), the card's approval code, the change with the donation buttons,
// and the finish buttons. F10 finishes without printing. The focus chain
// is received -> cash -> card -> approval code.
class QuickPayBody : public PayView
{
    Q_OBJECT
public:
    QuickPayBody(PayCubit *pay, InvoiceCubit *cart, QWidget *parent = nullptr);

    PayFormField *receivedField() const { return _received; }
    PayFormField *cashField() const { return _cash; }
    PayFormField *cardField() const { return _card; }
    PayFormField *approvalField() const { return _approval; }
    AppText *remainingText() const { return _remaining; }
    AppButton *finishButton() const { return _finish; }
    AppButton *finishWithoutPrintingButton() const { return _finishWithoutPrinting; }
    // Focuses the first field of the chain for the dialog's mode.
    void focusFirst();

private:
    void redraw();
    void finish(bool printing);

    PayCubit *_pay;
    QString _currency;
    AppText *_total;
    PayFormField *_received;
    PayFormField *_cash;
    PayFormField *_card;
    PayFormField *_approval;
    AppText *_remaining;
    QHBoxLayout *_buttons;
    AppButton *_donateRemaining = nullptr;
    AppButton *_donateFraction = nullptr;
    qint64 _donatedFor = -1;
    bool _donateSaving = false;
    AppButton *_finishWithoutPrinting;
    AppButton *_finish;
    AppButton *_exit;
};
