/*
 * Builds one form field and ties its text in both directions to the cubit's controller for the
 * same index. Typing goes from the field to the controller, and a change made in the controller
 * comes back to the field. The index also selects the label, form key, keyboard type, text
 * direction and validation.
 */
#include "ui/screens/home/drawer_screens/add_product/widgets/add_product_item.h"

#include <QVBoxLayout>

#include "core/cubit/home/drawer/add_product/add_product_cubit.h"
#include "core/utils/app_localizations.h"
#include "core/utils/text_editing_controller.h"
#include "ui/widgets/form_field.h"

AddProductItem::AddProductItem(AddProductCubit *cubit, int index, QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("addProductItem%1").arg(index));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TextEditingController *controller = cubit->controller(index);
    // Only cost and price count as amounts; the barcode stays plain text although it sits in the
    // same row.
    const bool amount = index == AddProductCubit::costField || index == AddProductCubit::priceField;
    FormFieldOptions o;
    o.key = cubit->formKey(index);
    o.label = cubit->labels().at(index);
    o.text = controller->text();
    // Amounts take the shared number filter: digits and one decimal point.
    o.keyboardType = amount ? TextInputType::number() : TextInputType::text();
    o.textDirection = index == AddProductCubit::arNameField ? Qt::RightToLeft : Qt::LeftToRight;
    o.size = 10;
    o.labelStyle = AppTextStyles::regular_10();
    o.radius = 6;
    o.contentPadding = QMargins(8, 8, 8, 8);
    // The comparison here and the one in the changed handler stop an endless echo. Typing "12"
    // sets the controller, whose signal finds "12" already in the field and does nothing.
    o.onChanged = [controller](const QString &text) {
        if (controller->text() != text)
            controller->setText(text);
    };
    // Captures the bare cubit pointer, so the cubit must live for as long as the field can
    // validate.
    o.validate = [cubit, index](const QString &text) { return cubit->validateField(index, text); };
    _field = formField(this, o);
    _field->setObjectName(QStringLiteral("addProductField%1").arg(index));
    layout->addWidget(_field);
    // With the field as context object, the connection ends when the field is destroyed, even if
    // the controller lives on.
    connect(controller, &TextEditingController::changed, _field, [this, controller] {
        if (_field->text() != controller->text())
            _field->setText(controller->text());
    });
    build();
}
