#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/model/json_reader.h"

// The measurements of one saved set, each a text as typed (units are not
// recorded). Fourteen keys serve a male customer and ten a female one; both
// are kept in the order in which the measurement form shows its inputs.
struct SizesModel
{
    static constexpr int maleCount = 14;
    static constexpr int femaleCount = 10;

    // JSON keys in form order.
    static const std::array<const char *, maleCount> &maleKeys();
    static const std::array<const char *, femaleCount> &femaleKeys();
    // Locale keys of the male inputs in form order (labels of the form and the size chart).
    static const std::array<const char *, maleCount> &maleLabelKeys();

    std::array<std::optional<QString>, maleCount> male;
    std::array<std::optional<QString>, femaleCount> female;

    // The values in form order, an absent value giving the empty text: what
    // the measurement form fills its inputs from.
    QStringList maleList() const;
    QStringList femaleList() const;

    // Every key must be a text or null; another kind fails the whole set.
    static SizesModel fromJson(const Json &j);
    // All 24 keys, nulls included, in the order the back office lists them.
    Json toJson() const;

    bool operator==(const SizesModel &) const;
};
