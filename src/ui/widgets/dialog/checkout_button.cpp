/*
 * Runs a supplied checkout callback on a tap, unless the payment cubit is in its loading state.
 * Each state change calls build(), which switches the inner button's spinner. Taps from the inner
 * button and from this widget's own mouse handlers meet in tap(), the one place that chooses
 * between notice and checkout.
 */
#include "ui/widgets/dialog/checkout_button.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/cubit/cubit.h"
#include "base/log.h"
#include "ui/helper/app_toast.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/dialog/alert_dialog.h"

CheckoutButton::CheckoutButton(Cubit *payCubit, Checkout checkout, QWidget *payContext, QWidget *parent)
    : BuildableWidget(parent), _payCubit(payCubit), _checkout(std::move(checkout)), _payContext(payContext)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _button = new AppButton(AppColors::greenLight(),
                            AppButtonOptions{.translation = QStringLiteral("pay"),
                                             .fontSize = dialog_actions::captionSize,
                                             .height = dialog_actions::height,
                                             .borderRadius = AppCorners::smBorder(),
                                             .onTap = [this] { tap(); }},
                            this);
    layout->addWidget(_button);
    if (_payCubit)
        connect(_payCubit, &Cubit::stateChanged, this, [this] { build(); });
    build();
}

// A missing or destroyed cubit counts as not saving, so tap() goes on to the checkout.
bool CheckoutButton::isSaving() const { return _payCubit && _payCubit->state() == loadingState; }

void CheckoutButton::tap()
{
    if (isSaving()) {
        AppToast::toast(QStringLiteral("paying"), _payContext ? _payContext.data() : this);
        return;
    }
    if (!_checkout) {
        qCWarning(lcApp) << "pay button without a checkout";
        return;
    }
    ++_started;
    _checkout(_payContext);
}

void CheckoutButton::build() { _button->setLoading(isSaving()); }

void CheckoutButton::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes Qt deliver the matching release to this widget, where tap() shows
    // the notice; an ignored press is passed on to the parent.
    if (isSaving())
        event->accept();
    else
        event->ignore();
}

void CheckoutButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on the spinner reaches here: the loading button takes none.
    if (rect().contains(event->position().toPoint()))
        tap();
}
