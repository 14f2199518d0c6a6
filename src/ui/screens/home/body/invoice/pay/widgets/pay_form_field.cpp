/*
 * Puts a label, an optional sub-label, the input and an optional percent sign in one bar. Typed
 * text leaves through onChanged, and build() pulls the text back from source, so the owner's copy
 * decides what is shown. Enter goes to submitted(), which runs the owner's callback or moves the
 * focus on. The setters let a section change the label, hint and percent sign without making the
 * field again.
 */
#include "ui/screens/home/body/invoice/pay/widgets/pay_form_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/input_fill.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/body/invoice/pay/widgets/money_input_filter.h"
#include "ui/widgets/app_text.h"
#include "ui/widgets/form_field.h"

PayFormField::PayFormField(PayFormFieldOptions options, QWidget *parent)
    : BuildableWidget(parent), _options(std::move(options))
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(6);
    _label = new AppText(AppTextOptions{.translation = _options.label, .size = Length::sp(10)}, this);
    _subLabel = new AppText(AppTextOptions{.text = _options.subLabel.value_or(QString()), .size = Length::sp(8)}, this);
    _subLabel->setVisible(_options.subLabel.has_value());
    _percent = new AppText(AppTextOptions{.text = QStringLiteral(" %"), .size = Length::sp(10)}, this);
    _percent->setVisible(_options.percent);

    FormFieldOptions field;
    field.hint = _options.hint;
    field.enabled = _options.enabled;
    field.maxLines = _options.maxLines;
    field.keyboardType = _options.number ? TextInputType::number(false, true) : TextInputType::text();
    TextInputFormatters formatters;
    // Placed ahead of the caller's formatters, so that a limit check after it deals with digits
    // and a point rather than arbitrary text.
    if (_options.number)
        formatters.push_back(std::make_shared<MoneyInputFilter>());
    for (const auto &f : _options.formatters)
        formatters.push_back(f);
    field.formatters = formatters;
    field.radius = Length::r(4).px();
    field.size = 10;
    field.textAlign = Qt::AlignTrailing | Qt::AlignVCenter;
    field.contentPadding = QMargins(4, 0, 4, 0);
    field.text = _options.source ? _options.source() : QString();
    field.onChanged = _options.onChanged;
    field.onFieldSubmitted = [this](const QString &text) { submitted(text); };
    field.validate = _options.validate;
    _field = new AppFormField(field, this);
    _field->setMinimumWidth(Length::w(60).rounded());
    _field->focusOnClickIn(this); // its label beside the box too

    row->addWidget(_label);
    row->addWidget(_subLabel);
    row->addWidget(_field, 1);
    row->addWidget(_percent);
    // The focus is taken once, here in the constructor. Doing it in build() would steal the focus
    // on every rebuild.
    if (_options.autofocus) {
        focusInput();
    }
    build();
}

void PayFormField::focusInput()
{
    editor()->setFocus(Qt::OtherFocusReason);
    // Only a single-line input has its text selected, so that typing replaces the old value;
    // otherwise the field just gets the focus.
    if (QLineEdit *line = lineEdit())
        line->selectAll();
}

void PayFormField::submitted(const QString &text)
{
    // The first rule that applies wins: the owner's callback, then "done", which leaves the focus
    // where it is, then the linked next field, and last Qt's own focus chain. A field with
    // onSubmitted therefore does not move the focus by itself.
    if (_options.onSubmitted) {
        _options.onSubmitted(text);
        return;
    }
    if (_options.done)
        return;
    // Held weakly: if the next field has been deleted, the focus chain takes over.
    if (_next)
        _next->focusInput();
    else
        editor()->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

void PayFormField::setLabel(const QString &key)
{
    if (_label->options().translation != key)
        _label->setTranslation(key);
    // The accessible name is renewed even when the key is the same, because it is the displayed
    // text of the label, not its key.
    editor()->setAccessibleName(_label->displayedText());
    editor()->setProperty("namedByField", false);
}

void PayFormField::setSubLabel(const std::optional<QString> &text)
{
    // No value hides the sub-label, while an empty string keeps it visible without text.
    _subLabel->setVisible(text.has_value());
    if (text && _subLabel->options().text != *text)
        _subLabel->setText(*text);
}

void PayFormField::setPercent(bool on)
{
    _percent->setVisible(on);
}

void PayFormField::setHint(const QString &key)
{
    // A field without a line edit keeps the hint it was built with.
    if (QLineEdit *line = lineEdit()) {
        const QString shown = AppText::translate(this, key);
        if (line->placeholderText() != shown)
            line->setPlaceholderText(shown);
    }
}

void PayFormField::showText(const QString &text)
{
    if (_field->text() != text)
        _field->setText(text);
}

bool PayFormField::validate()
{
    return _field->validate();
}

QString PayFormField::text() const
{
    return _field->text();
}

QLineEdit *PayFormField::lineEdit() const
{
    return _field->lineEdit();
}

QWidget *PayFormField::editor() const
{
    return _field->editor();
}

QString PayFormField::errorText() const
{
    return _field->errorText();
}

void PayFormField::build()
{
    // Any field of more than one line gets the same taller bar, whether it allows two lines or
    // six.
    const int height = Length::h(_options.maxLines > 1 ? 50 : 25).rounded();
    setMinimumHeight(height);
    layout()->setContentsMargins(Length::w(4).rounded(), 2, Length::w(4).rounded(), 2);
    const AppTheme &theme = themeOf(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, inputFillColor(theme));
    setPalette(p);
    setAutoFillBackground(true);
    _subLabel->setColor(theme.highlightColor);
    // The input is known by its label (screen readers, and anyone looking for it by name).
    editor()->setAccessibleName(_label->displayedText());
    editor()->setProperty("namedByField", false);
    // After a keystroke the source normally returns the text just typed, and showText() then
    // leaves the input alone. When the owner has changed the text, the field takes over the new
    // one.
    if (_options.source)
        showText(_options.source());
}
