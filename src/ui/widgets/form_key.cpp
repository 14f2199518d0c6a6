/*
 * Validates through a key's field, passing when there is none; shares two keys.
 */
#include "ui/widgets/form_key.h"

#include "ui/widgets/form_field.h"

bool FormKey::validate() const { return !_field || _field->validate(); }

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
