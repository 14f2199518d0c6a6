/*
 * Lets the user choose a product's options in a dialog while the price runs along. chooseOptions
 * first loads the product into the UnitCubit, then builds the content, whose inputs report to that
 * unit; each state change of the unit brings showPrice back to reread the price. Confirming copies
 * the unit's configured product into a shared result and closes the dialog, and the returned
 * future reads that result after the dialog has ended. The unit is thus the one place where
 * choices and price meet, and the widgets only mirror it.
 */
#include "ui/screens/home/body/invoice/pop_ups/options_pop_up.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <memory>

#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/unit_cubit.h"
#include "core/pricing/money.h"
#include "base/log.h"
#include "core/helpers/app_name.h"
#include "ui/helper/app_toast.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pop_ups/checkbox_group.h"
#include "ui/screens/home/body/invoice/pop_ups/radio_group.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/dialog/app_dialogs.h"
#include "ui/widgets/dialog/dialog_frame.h"
#include "ui/widgets/form_field.h"

namespace {
// The group of the edited line that answers a catalogue group: the one at
// the same place when its id matches, else the one with that id.
const Extras *lineGroup(const std::optional<Product> &line, const Extras &group, qsizetype index)
{
    if (!line)
        return nullptr;
    // The place is tried before the id so that two groups sharing an id each keep their own
    // answer. If the line holds groups 7 and 9 but the catalogue now has only 9, place 0 does not
    // match and the search below finds 9 at place 1.
    if (index < line->extras.size() && line->extras[index].id == group.id)
        return &line->extras[index];
    for (const Extras &candidate : line->extras) {
        if (candidate.id == group.id)
            return &candidate;
    }
    // Null means the line has no answer for this group, and its input starts without a choice.
    return nullptr;
}
} // namespace

// The session is kept by reference, so it has to live as long as the pop-up. The unit may be null:
// the price then shows as 0.
OptionsPopUp::OptionsPopUp(const Product &product, const std::optional<Product> &productWithOptions, UnitCubit *unit,
                           QString currency, const Session &session, QWidget *parent)
    : BuildableWidget(parent), _session(session), _unit(unit), _currency(std::move(currency))
{
    setObjectName(QStringLiteral("optionsPopUp"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    AppImageOptions picture;
    picture.image = product.image;
    picture.width = 30;
    picture.height = 30;
    picture.boxFit = BoxFit::Contain;
    column->addWidget(new AppImage(picture, this), 0, Qt::AlignLeading);

    _price = new AppText(AppTextOptions{.size = AppTextStyles::bold_14().size,
                                        .fontWeight = AppTextStyles::bold_14().weight,
                                        .style = AppTextStyles::bold_14()},
                         this);
    _price->setObjectName(QStringLiteral("runningPrice"));
    column->addWidget(_price, 0, Qt::AlignLeading);
    column->addWidget(SizeExtensionBox::heightBox(5, this));

    for (qsizetype i = 0; i < product.extras.size(); ++i) {
        const Extras &group = product.extras[i];
        auto *title = new AppText(AppTextOptions{.text = AppName::translate(group.arText, group.enText, _session.language),
                                                 .size = AppTextStyles::semiBold_12().size,
                                                 .fontWeight = AppTextStyles::semiBold_12().weight,
                                                 .style = AppTextStyles::semiBold_12()},
                                  this);
        column->addWidget(title, 0, Qt::AlignLeading);
        column->addWidget(SizeExtensionBox::heightBox(5, this));

        const Extras *chosen = lineGroup(productWithOptions, group, i);
        QWidget *input = nullptr;
        // A group without a kind is sent into the text branch only to leave it at the first check,
        // with input still null. Past that check *group.options holds a value.
        switch (group.options.value_or(Options::text)) {
        case Options::text:
        case Options::textArea: {
            if (!group.options)
                break; // a group of no known kind shows nothing
            FormFieldOptions field;
            field.autofocus = true;
            field.radius = Length::r(10).px();
            // A visible outline on the card in both themes.
            field.border = FieldBorder{BorderRadius::all(Length::r(10)), QPen(AppColors::grey(), 1)};
            field.maxLines = *group.options == Options::textArea ? 4 : 1;
            field.size = 10;
            // A text answer is stored as the arText of the group's first option, whatever the
            // app's language.
            if (chosen && !chosen->supOptions.isEmpty())
                field.text = chosen->supOptions.first().arText.value_or(QString());
            // The index i is the group's place in the catalogue product, not in the edited line.
            // The weak pointer lets a late edit pass without effect once the unit is gone.
            field.onChanged = [unit = QPointer<UnitCubit>(unit), i](const QString &text) {
                if (unit)
                    unit->addAdditionalText(i, text);
            };
            input = formField(this, field);
            break;
        }
        case Options::radio: {
            std::optional<SupOptions> initial;
            if (chosen && !chosen->supOptions.isEmpty())
                initial = chosen->supOptions.first();
            input = new RadioGroup(group.supOptions, initial, i, unit, _session, this);
            break;
        }
        case Options::checkBox: {
            std::optional<QList<SupOptions>> initial;
            // Unlike the radio case, the whole list is handed over. A group found with nothing
            // ticked gives an empty list, while a group missing from the line gives no list at
            // all.
            if (chosen)
                initial = chosen->supOptions;
            input = new CheckboxGroup(group.supOptions, initial, i, unit, _session, this);
            break;
        }
        }
        // Null is appended too, so that inputs()[i] belongs to product.extras[i]: a text group,
        // one of no known kind and a radio group give field, null, tiles.
        _inputs.append(input);
        if (input)
            column->addWidget(input);
        column->addWidget(SizeExtensionBox::heightBox(15, this));
    }

    // The signal reports only later changes; the first price comes from the build() call below,
    // which needs _price to exist already.
    if (_unit)
        connect(_unit, &Cubit::stateChanged, this, &OptionsPopUp::showPrice);
    build();
}

QString OptionsPopUp::priceText() const
{
    return _price->displayedText();
}

void OptionsPopUp::showPrice()
{
    const double price = _unit ? _unit->price() : 0;
    // Without a currency the number stands alone, with no trailing space.
    _price->setText(_currency.isEmpty() ? Money::text2(price) : Money::text2(price) + QLatin1Char(' ') + _currency);
}

void OptionsPopUp::build()
{
    // Wide enough for three tiles in a row.
    setMinimumWidth(Length::w(420).rounded());
    showPrice();
}

QFuture<std::optional<Product>> chooseOptions(Session &session, QWidget *context, const Product &product,
                                               const std::optional<Product> &productWithOptions)
{
    UnitCubit *unit = BlocProvider::of<UnitCubit>(context);
    // With no unit above the context there is nothing to configure: no dialog opens and the caller
    // gets its own line back at once.
    if (!unit)
        return QtFuture::makeReadyFuture(productWithOptions);
    const InvoiceCubit *cart = BlocProvider::of<InvoiceCubit>(context);
    // This has to come before the content is created, because the OptionsPopUp constructor reads
    // the unit's price straight away. Prices come from the cart's price list, or from the base
    // list when no cart is above the context.
    unit->init(product, productWithOptions ? std::optional<Product>(productWithOptions->copyWith()) : std::nullopt, std::nullopt,
               cart ? cart->priceList() : PriceList::baseKey());
    for (const Extras &group : product.extras)
        qCDebug(lcState) << "options of the product" << QString::fromStdString(group.toJson().dump());

    QString currency;
    if (const PayCubit *pay = BlocProvider::of<PayCubit>(context); pay && pay->initData())
        currency = AppText::currency(pay->initData()->currency);

    auto *content = new OptionsPopUp(product, productWithOptions, unit, currency, session);
    // Shared by the confirm handler and the continuation at the end, since both run after this
    // function has returned. It stays empty until a confirmation succeeds.
    auto result = std::make_shared<std::optional<Product>>();
    const QPointer<UnitCubit> unitGuard(unit);
    const QPointer<QWidget> contextGuard(context);

    AppAlertDialogOptions options;
    // The product's name has to be joined on, so the prefix is translated here instead of being
    // passed as a bare key like the confirm text.
    options.title = AppText::translate(context, QStringLiteral("add_options_for")) +
                    AppName::translate(product.arName, product.enName, session.language);
    options.children = {content};
    options.confirmText = QStringLiteral("add_options");
    options.cancelText = std::nullopt; // dismissed by a tap outside or Escape
    options.isUnit = true;
    options.unitCubit = unit;
    options.onConfirm = [result, unitGuard, content, contextGuard] {
        if (!unitGuard)
            return;
        // Options that take more off than the product costs make no price.
        if (Money::of(unitGuard->price()) < Money()) {
            AppToast::toast(QStringLiteral("negativePrice"), contextGuard.data());
            return;
        }
        *result = unitGuard->configuredProduct();
        if (DialogFrame *frame = DialogFrame::of(content))
            frame->close();
    };
    return AppDialogs::showAlertDialog(context, std::move(options))
        .then(futureAnchor(), [result, productWithOptions]() -> std::optional<Product> {
            // The inner optional is tested here, not the shared pointer, which is always set.
            return *result ? *result : productWithOptions;
        });
}
