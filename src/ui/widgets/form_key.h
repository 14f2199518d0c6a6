#pragma once

#include <QPointer>

class AppFormField;

// The handle of one field's form, through which a screen validates it.
class FormKey
{
public:
    // The field that carries this key, or null.
    AppFormField *currentState() const { return _field; }
    // Runs the field's validator and shows its message; true when it passes
    // (or when no field carries the key).
    bool validate() const;

private:
    friend class AppFormField;
    QPointer<AppFormField> _field;
};

// The sign-in form keys: process-wide, created on first use, never replaced.
FormKey &emailKey();
FormKey &passKey();
