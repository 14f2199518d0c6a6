#pragma once

#include <QStringList>

#include "core/model/json_reader.h"

// The measurement inputs of a save: the male and the female inputs, each in
// form order. Only the customer's gender is filled; the other list is empty.
struct Sizes
{
    QStringList male;
    QStringList female;

    // All 24 keys, in form order: an input that is missing or empty is
    // written as the empty text.
    Json toJson() const;
};
