#pragma once

#include <QColor>
#include <QMargins>
#include <QPen>
#include <QPointF>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_text_styles.h"
#include "ui/widgets/text_input_formatter.h"

class FormKey;
class PlainLabel;
class QLineEdit;
class QPlainTextEdit;

// The border of a field in every state: corner radii and an optional line.
struct FieldBorder
{
    BorderRadius radius = BorderRadius::all(Length::r(25));
    QPen side = Qt::NoPen;
};

// Every option of the shared text field; all optional.
struct FormFieldOptions
{
    bool autofocus = false;
    std::optional<FieldBorder> border;          // default: corners `radius` (25 radius units), no line
    std::optional<QColor> boxColor;             // default: the theme's primaryColor (60 % when disabled)
    std::optional<double> boxHeight;            // logical pixels, unscaled
    std::optional<double> boxWidth;             // logical pixels, unscaled
    std::optional<QMargins> contentPadding;     // default: 10 width units left/right, 20 height units top/bottom
    QString text;                               // the starting text
    bool enabled = true;
    std::optional<TextInputFormatters> formatters; // given: used as they are; absent: the number filter for the plain number keyboard
    double height = 1.5;                        // line height of the typed text (multiline)
    QString hint;                               // locale key
    std::optional<TextStyle> hintStyle;         // default AppTextStyles::regular_10
    FormKey *key = nullptr;
    std::optional<TextInputType> keyboardType;
    QString label;                              // locale key
    std::optional<TextStyle> labelStyle;        // default: "Cairo" at 18 font units
    int maxLines = 1;
    bool obscureText = false;
    std::function<void(const QString &)> onChanged;
    std::function<void(const QString &)> onFieldSubmitted;
    std::function<void()> onTap;
    std::function<void(const QPointF &globalPos)> onTapOutside;
    std::optional<double> radius;               // logical pixels, unscaled; exactly 5 radius units makes a cart cell
    std::optional<bool> readOnly;               // default: true exactly for a cart cell
    double size = 18;                           // font units of the typed text
    QWidget *suffixIcon = nullptr;              // taken over
    std::optional<Qt::Alignment> textAlign;     // default: centre for a cart cell, else the start
    std::optional<QColor> textColor;
    std::optional<Qt::LayoutDirection> textDirection; // default: left to right for a cart cell, else the surrounding
    std::function<std::optional<QString>(const QString &)> validate; // an error text, or none when the value is good
};

// The shared text field: a filled, rounded box with a translated label and
// hint, the typed text at a scaled size, an optional suffix icon and the
// validator's message under it. It is its own form: validate() (or the form
// key it carries) runs the validator and shows the message; once the user
// has edited it, it validates itself on every change.
class AppFormField : public BuildableWidget
{
    Q_OBJECT
public:
    explicit AppFormField(FormFieldOptions options, QWidget *parent = nullptr);
    ~AppFormField() override;

    QString text() const;
    void setText(const QString &text);
    // Runs the validator and shows its message; true when the value passes.
    bool validate();
    QString errorText() const;

    // What the options resolve to.
    bool isCell() const;
    bool isReadOnly() const;
    Qt::Alignment textAlignment() const;
    Qt::LayoutDirection textDirection() const;
    QColor fillColor() const;
    FieldBorder effectiveBorder() const;
    const TextInputFormatters &formatters() const { return _formatters; }
    const FormFieldOptions &options() const { return _options; }

    // A click anywhere on `area` (the field itself, a caller's row around
    // it with its label) puts the typing into this field.
    void focusOnClickIn(QWidget *area) const;

    QLineEdit *lineEdit() const { return _line; }
    QWidget *editor() const;
    PlainLabel *labelWidget() const { return _label; }

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &newText);
    void applyText(const QString &text);
    QRect boxRect() const;

    FormFieldOptions _options;
    TextInputFormatters _formatters;
    QWidget *_box;
    PlainLabel *_label = nullptr;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_multi = nullptr;
    PlainLabel *_error;
    QString _lastText;
    bool _interacted = false;
    bool _applying = false;
    quint64 _lastOutsidePress = 0;
};

// Builds the shared text field (the context is the parent).
AppFormField *formField(QWidget *context, FormFieldOptions options);
