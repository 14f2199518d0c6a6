#pragma once

#include <QStringList>

#include "core/model/json_reader.h"

// What an offer applies to: product ids and category ids, as texts.
struct Attribute
{
    QStringList products;
    QStringList cats;

    static Attribute fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Attribute &) const;
};
