#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"

class AppFormField;
class QToolButton;
class FormKey;
class TextEditingController;

// A password field: hidden text with an eye at its end that shows or hides
// it on each tap, a translated label, and a validator (by default: fewer
// than 8 characters gives "min_8_characters").
class Password : public BuildableWidget
{
    Q_OBJECT
public:
    enum class Action { Next, Done };
    using Validator = std::function<std::optional<QString>(const QString &)>;

    Password(const QString &labelKey, FormKey *formKey, TextEditingController *controller,
             Action action = Action::Next, Validator validator = {}, QWidget *parent = nullptr);

    static Validator minLength();
    AppFormField *field() const { return _field; }
    bool isObscured() const { return _obscured; }
    void toggleObscured();
    QWidget *eye() const;

private:
    AppFormField *_field;
    QToolButton *_eye;
    QPointer<TextEditingController> _controller;
    bool _obscured = true;
};
