#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

// The handle of one field's form, through which a holder or a screen
// validates it. The field that carries the key attaches itself to it
// (AppFormField does, given the key in its options).
class FormKey
{
public:
    // The field that carries this key, or null.
    QObject *currentState() const { return _field; }
    // Runs the field's validator and shows its message; true when it passes
    // (or when no field carries the key).
    bool validate() const;
    // The field that now carries the key and how it validates itself; the key
    // lets go of it when the field is destroyed.
    void attach(QObject *field, std::function<bool()> validate);

private:
    QPointer<QObject> _field;
    std::function<bool()> _validate;
};

// The sign-in form keys: process-wide, created on first use, never replaced.
FormKey &emailKey();
FormKey &passKey();
