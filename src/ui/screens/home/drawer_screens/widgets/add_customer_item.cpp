/*
 * Builds one labelled input of the add-customer form and keeps it in step with the cubit that owns
 * the form's data. The index decides the kind of input, so exactly one of _field and _phone is set
 * after construction. Typed text goes into the cubit's controller, and a change of the controller
 * comes back into the text field. refresh() then applies what the cubit holds: whether a text
 * field can be edited, or which country the phone input shows. The cubit is held as a plain
 * pointer, so it must be non-null and outlive the item.
 */
#include "ui/screens/home/drawer_screens/widgets/add_customer_item.h"

#include <QVBoxLayout>

#include "core/cubit/home/drawer/add_customer_cubit.h"
#include "core/utils/text_editing_controller.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/phone_number_selector/widgets/input_widget.h"
#include "ui/widgets/phone_number_selector/widgets/selector_button.h"

AddCustomerItem::AddCustomerItem(AddCustomerCubit *cubit, int index, QWidget *parent)
    : BuildableWidget(parent), _cubit(cubit), _index(index)
{
    setObjectName(QStringLiteral("addCustomerItem%1").arg(index));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // at() has no fallback, so index must be a valid position in the cubit's labels.
    _label = new AppText(AppTextOptions{.translation = cubit->labels().at(index)}, this);
    column->addWidget(_label);

    if (index == AddCustomerCubit::phoneField) {
        buildPhoneField();
        column->addWidget(_phone);
    } else {
        TextEditingController *controller = cubit->controller(index);
        const bool arabic = index == AddCustomerCubit::arNameField || index == AddCustomerCubit::arAddressField;
        FormFieldOptions o;
        o.key = cubit->formKey(index);
        o.text = controller->text();
        // Opened and closed with the check (refresh), not fixed at construction.
        o.textDirection = arabic ? Qt::RightToLeft : Qt::LeftToRight;
        o.keyboardType = index == AddCustomerCubit::taxNumberField ? TextInputType::number(false, false)
                                                                    : TextInputType::text();
        // The tax number only asks for the number keyboard; it does not filter.
        o.formatters = TextInputFormatters{};
        o.size = 12;
        o.contentPadding = QMargins(8, 6, 8, 6);
        // The comparison here and the one in the changed handler below end the round trip. Typing
        // "Al" stores "Al" in the controller, and the handler then finds the field already equal
        // and leaves it alone.
        o.onChanged = [controller](const QString &text) {
            if (controller->text() != text)
                controller->setText(text);
        };
        // arNameField is the only text field given a validator here; the others leave the option
        // unset.
        if (index == AddCustomerCubit::arNameField)
            o.validate = [](const QString &text) {
                return AddCustomerCubit::validateField(AddCustomerCubit::arNameField, text);
            };
        _field = formField(this, o);
        _field->setObjectName(QStringLiteral("addCustomerField%1").arg(index));
        column->addWidget(_field);
        connect(controller, &TextEditingController::changed, _field, [this, controller] {
            if (_field->text() != controller->text())
                _field->setText(controller->text());
        });
    }
    column->addStretch();
    // Has to come after the input is made: refresh() picks its branch by which pointer is set and
    // does nothing while both are null.
    refresh();
    build();
}

void AddCustomerItem::buildPhoneField()
{
    AddCustomerCubit *cubit = _cubit;
    PhoneNumberFieldOptions o;
    o.onNumberChanged = [cubit](const PhoneNumber &number) { cubit->changeISO(number.isoCode); };
    o.onNumberValidated = [](bool) {};
    FormKey *key = cubit->formKey(AddCustomerCubit::phoneField);
    // Enter starts the customer check only when the form key accepts the number.
    o.onSubmitted = [cubit, key](const QString &) {
        if (key->validate())
            cubit->checkCustomer();
    };
    o.validator = [cubit](const QString &text) { return cubit->validate(AddCustomerCubit::phoneField, text); };
    o.controller = cubit->controller(AddCustomerCubit::phoneField);
    o.initialNumber = PhoneNumber(cubit->iso());
    o.textStyle = AppTextStyles::bold_14();
    o.allowedCountries = cubit->countries();
    o.formKey = key;
    _phone = new PhoneNumberField(o, this);
    _phone->setObjectName(QStringLiteral("addCustomerPhone"));
    // Left to right in both languages: a number reads the same everywhere.
    _phone->setLayoutDirection(Qt::LeftToRight);
}

void AddCustomerItem::refresh()
{
    if (_field) {
        _field->setEnabled(_cubit->checkDone());
        return;
    }
    if (!_phone)
        return;
    // The country follows the holder's code (a check may have moved it).
    const std::optional<Country> &shown = _phone->selectedCountry();
    // A matching code is left alone, so a refresh with nothing new never calls onCountryChanged.
    // With "SA" shown and "EG" in the cubit, the loop selects EG; a code that is not in the list
    // keeps the current country.
    if (!shown || shown->alpha2Code != _cubit->iso()) {
        for (const Country &c : _phone->countries())
            if (c.alpha2Code == _cubit->iso()) {
                _phone->onCountryChanged(c);
                break;
            }
    }
}
