/*
 * Asks for a unit price in a dialog and hands the accepted amount back through a future. Enter in
 * the field and the confirm button run the same closure, which calls submit() and closes the
 * dialog only when that gives a price. A refused entry shows a toast and leaves the dialog open
 * for another try. The price travels in a shared optional that the closure fills and the
 * continuation reads once the dialog has finished.
 */
#include "ui/screens/home/body/invoice/pop_ups/price_pop_up.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"
#include "core/pricing/money.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/sound.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"

PricePopUp::PricePopUp(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("pricePopUp"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    FormFieldOptions options;
    options.keyboardType = TextInputType::number(); // digits and one point only
    options.autofocus = true;
    options.size = 10;
    options.boxHeight = Length::h(30).px();
    options.contentPadding = QMargins(Length::w(5).rounded(), 0, Length::w(5).rounded(), 0);
    options.textColor = AppTheme::current().primaryColorDark;
    // The cart-cell look: centred, written left to right; but typed into.
    options.radius = Length::r(5).px();
    options.readOnly = false;
    options.border = FieldBorder{BorderRadius::all(Length::r(5)), QPen(AppColors::grey(), 1)};
    // The callback is looked up at each Enter, because setOnSubmit() is called only after the
    // constructor has run.
    options.onFieldSubmitted = [this](const QString &) {
        if (_onSubmit)
            _onSubmit();
    };
    _field = formField(this, options);
    _field->setMinimumWidth(Length::w(120).rounded());
    column->addWidget(_field);
}

std::optional<double> PricePopUp::submit()
{
    const QString text = _field->text().trimmed();
    bool ok = false;
    // Parsed in the C locale, so the decimal separator is a point whatever the system language;
    // "2.50" gives 2.5. An empty text is not parsed and leaves ok false.
    const double value = text.isEmpty() ? 0 : QLocale::c().toDouble(text, &ok);
    QString refusal;
    // The sign and zero tests run on Money, not on the raw double, so an amount that Money holds
    // as zero is refused as zero.
    if (text.isEmpty() || !ok || !std::isfinite(value))
        refusal = QStringLiteral("emptyPrice");
    else if (Money::of(value) < Money())
        refusal = QStringLiteral("negativePrice");
    else if (Money::of(value).isZero())
        refusal = QStringLiteral("zeroPrice");
    if (!refusal.isEmpty()) {
        AppToast::toast(refusal, this);
        return std::nullopt;
    }
    return value;
}

QFuture<std::optional<double>> addPrice(QWidget *context)
{
    sound(CartSounds::addToCartFailed); // the product has no price
    auto *content = new PricePopUp;
    // Shared by the closure and the continuation, so it outlives the dialog's content; it stays
    // empty until a price is accepted.
    auto result = std::make_shared<std::optional<double>>();
    const auto confirm = [content, result] {
        const std::optional<double> price = content->submit();
        if (!price)
            return;
        sound(CartSounds::addToCart);
        *result = price;
        if (DialogFrame *frame = DialogFrame::of(content))
            frame->close();
    };
    content->setOnSubmit(confirm);

    AppAlertDialogOptions options;
    options.title = QStringLiteral("add_price");
    options.large = false;
    options.children = {content};
    options.confirmText = QStringLiteral("add_price");
    options.cancelText = QStringLiteral("cancel");
    options.onConfirm = confirm;
    // Leaves the shared result untouched, so cancelling completes with no price.
    options.onCancel = [content] {
        content->field()->setText(QString());
        if (DialogFrame *frame = DialogFrame::of(content))
            frame->close();
    };
    return AppDialogs::showAlertDialog(context, std::move(options))
        .then(futureAnchor(), [result]() -> std::optional<double> { return *result; });
}
