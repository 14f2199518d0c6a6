#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// One choice of an option group with its price. On a cart line it is the
// choice made (in a free-text group: the typed text, without a price).
struct SupOptions
{
    std::optional<QString> arText;
    std::optional<QString> enText;
    // "+" adds the price to the line's unit price; anything else subtracts it.
    std::optional<QString> priceType;
    std::optional<double> price;
    std::optional<double> priceCalcType;

    static SupOptions fromJson(const Json &j);
    // "price" travels as text ("5.0"; "null" without a price).
    Json toJson() const;
    SupOptions copyWith() const { return *this; }

    // Signed amount this option adds to a line's unit price (0 without a price).
    double priceEffect() const;

    bool operator==(const SupOptions &other) const
    {
        return arText == other.arText && enText == other.enText && price == other.price;
    }
};

size_t qHash(const SupOptions &o, size_t seed = 0);
