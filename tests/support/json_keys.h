#pragma once

#include <QStringList>

#include "base/json_value.h"

// The keys of a JSON object in the order they were written: record writers
// keep the back office's field order, and the tests hold them to it.
inline QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}
