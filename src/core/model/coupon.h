#pragma once

#include <QString>
#include <optional>

#include "core/model/code.h"

// The back office's answer to a coupon code typed at checkout; read from
// the reply whatever its status. Checkout judges "status" and the terms.
struct Coupon
{
    std::optional<JsonNumber> siteId;
    std::optional<JsonNumber> status;
    std::optional<QString> currency;
    std::optional<QString> currencySession;
    std::optional<QString> message; // shown when the coupon is applied
    std::optional<Code> code;       // read only when the key holds a value

    static Coupon fromJson(const Json &j);
    // "code" is written only when there are terms.
    Json toJson() const;
};
