#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/widgets/text_input_formatter.h"

class AppFormField;
class AppText;
class QLineEdit;

struct PayFormFieldOptions
{
    QString label;                  // locale key before the input
    std::optional<QString> subLabel; // shown as it is, smaller, in the highlight colour
    QString hint;
    bool number = true;             // an amount: the money filter comes first
    bool done = false;              // input action "done" (else "next")
    bool enabled = true;
    bool percent = false;           // " %" after the input
    int maxLines = 1;
    bool autofocus = false;         // takes the focus and selects its text once
    TextInputFormatters formatters; // after the money filter
    std::function<void(const QString &)> onChanged;
    std::function<void(const QString &)> onSubmitted;
    std::function<std::optional<QString>(const QString &)> validate;
    // The text the field shows, read again on every rebuild of the dialog.
    std::function<QString()> source;
};

// The labelled input of the pay dialogs: a bar in the theme's primary colour
// with the label, an optional sub-label and the input at its end. Enter
// runs the submit callback, or moves the focus to the next field.
class PayFormField : public BuildableWidget
{
    Q_OBJECT
public:
    explicit PayFormField(PayFormFieldOptions options, QWidget *parent = nullptr);

    void setNext(PayFormField *next) { _next = next; }
    void setLabel(const QString &key);
    void setSubLabel(const std::optional<QString> &text);
    void setPercent(bool on);
    void setHint(const QString &key);
    // Shows the text unless it is already shown (the cursor stays).
    void showText(const QString &text);
    void focusInput();
    bool validate();

    QString text() const;
    QLineEdit *lineEdit() const;
    QWidget *editor() const;
    AppFormField *field() const { return _field; }
    QString errorText() const;

protected:
    void build() override;

private:
    void submitted(const QString &text);

    PayFormFieldOptions _options;
    AppText *_label;
    AppText *_subLabel;
    AppText *_percent;
    AppFormField *_field;
    QPointer<PayFormField> _next;
};
