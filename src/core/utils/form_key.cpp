/*
 * Lets code that holds only a key validate the field attached last; a destroyed field's callback
 * is not run.
 */
#include "core/utils/form_key.h"

bool FormKey::validate() const { return !_field || !_validate || _validate(); }

void FormKey::attach(QObject *field, std::function<bool()> validate)
{
    _field = field;
    _validate = std::move(validate);
}

FormKey &emailKey()
{
    static FormKey key;
    return key;
}

FormKey &passKey()
{
    static FormKey key;
    return key;
}
