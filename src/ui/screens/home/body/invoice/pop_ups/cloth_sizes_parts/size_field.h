#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/widgets/text_input_formatter.h"

class AppFormField;
class AppText;
class FormKey;

// A measurement input keeps digits with at most one point, three characters
// at most; an edit that breaks either is refused whole.
class SizeInputFormatter : public TextInputFormatter
{
public:
    QString format(const QString &oldText, const QString &newText) const override;
    bool numbersOnly() const override { return true; }
};

// One labelled input of the tailoring editor: the translated label (9 units)
// above a small outlined field. The number keyboard brings the measurement
// filter. The whole text is selected when the field is made; a click on the
// label focuses the box.
class SizeField : public BuildableWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;                 // locale key
        QString text;
        bool number = true;            // measurement (filtered) or plain text
        bool autofocus = false;        // takes the keyboard when made
        FormKey *formKey = nullptr;    // the name field's form
        std::function<void(const QString &)> onChanged;
        std::function<std::optional<QString>(const QString &)> validate;
    };

    explicit SizeField(Options options, QWidget *parent = nullptr);

    AppFormField *form() const { return _form; }
    QString text() const;

protected:
    void build() override;

private:
    Options _options;
    AppText *_label;
    AppFormField *_form;
};
