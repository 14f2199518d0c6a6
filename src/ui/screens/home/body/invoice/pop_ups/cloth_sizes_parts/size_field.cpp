/*
 * Builds one labelled input and the filter for measurements. The field hands its options on to an
 * AppFormField, which then holds the text being edited, while the formatter decides for each edit
 * between the new text and the old.
 */
#include "ui/screens/home/body/invoice/pop_ups/cloth_sizes_parts/size_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"

using namespace size_literals;

QString SizeInputFormatter::format(const QString &oldText, const QString &newText) const
{
    // Empty text must pass, or the box could not be cleared. "5." passes too, as the step between
    // "5" and "5.2", but ".5" is refused for want of a leading digit. With the limit of three
    // characters "1.5" fits, while "12.5" leaves "12.".
    static const QRegularExpression measurement(QStringLiteral("^(\\d+\\.?\\d*)?$"));
    if (newText.size() > 3 || !measurement.match(newText).hasMatch())
        return oldText;
    return newText;
}

SizeField::SizeField(Options options, QWidget *parent) : BuildableWidget(parent), _options(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _label = new AppText(AppTextOptions{.translation = _options.label, .size = Length::sp(9), .whole = true}, this);
    column->addWidget(_label);

    FormFieldOptions field;
    field.autofocus = _options.autofocus;
    field.key = _options.formKey;
    field.text = _options.text;
    field.contentPadding = QMargins((4_w).rounded(), 0, (4_w).rounded(), 0);
    field.radius = 4;
    field.size = 10;
    field.keyboardType = _options.number ? TextInputType::number() : TextInputType::text();
    field.formatters = _options.number ? TextInputFormatters{std::make_shared<SizeInputFormatter>()} : TextInputFormatters{};
    field.textColor = themeOf(this).primaryColorDark;
    field.onChanged = _options.onChanged;
    field.validate = _options.validate;
    field.border = FieldBorder{BorderRadius::all(Length(4)), QPen(AppColors::grey(), 1)};
    field.boxHeight = std::max(22.0, (20_h).px());
    _form = new AppFormField(std::move(field), this);
    column->addWidget(_form);
    _form->focusOnClickIn(this); // a click on the label types into the box
    // With the text selected, the first key typed replaces the old value. The form may have no
    // line edit, hence the check.
    if (QLineEdit *line = _form->lineEdit())
        line->selectAll();
}

QString SizeField::text() const
{
    return _form->text();
}

void SizeField::build()
{
    update();
}
