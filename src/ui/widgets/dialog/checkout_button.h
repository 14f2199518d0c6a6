#pragma once

#include <QPointer>
#include <functional>

#include "ui/helper/rebuild.h"

class AppButton;
class Cubit;

// The "pay" button of a general dialog. It follows the payment holder's
// states: while the holder is in "SaveInvoiceLoading" it shows the spinner,
// and a tap then (on the spinner too) only shows the notice "paying", so a
// checkout cannot be started twice. Otherwise a tap starts the checkout.
class CheckoutButton : public BuildableWidget
{
    Q_OBJECT
public:
    static inline const QString loadingState = QStringLiteral("SaveInvoiceLoading");
    using Checkout = std::function<void(QWidget *payContext)>;

    CheckoutButton(Cubit *payCubit, Checkout checkout, QWidget *payContext, QWidget *parent = nullptr);

    // Starts the checkout, or shows "paying" while one runs.
    void tap();
    bool isSaving() const;
    AppButton *button() const { return _button; }
    // How many checkouts this button started.
    int started() const { return _started; }

protected:
    void build() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<Cubit> _payCubit;
    Checkout _checkout;
    QPointer<QWidget> _payContext;
    AppButton *_button;
    int _started = 0;
};
