#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/model/json_number.h"

// The terms of a coupon, as the back office answers a coupon code.
struct Code
{
    static inline const QString rateType = QStringLiteral("rate");

    std::optional<QString> code;
    std::optional<QString> startDate;
    std::optional<JsonNumber> status;
    std::optional<QString> endDate;
    QStringList stores;
    // "rate": the discount rate is a percentage; anything else: an amount.
    std::optional<QString> discountType;
    std::optional<JsonNumber> discountRate;
    QList<qint64> notAllowCats;     // categories the coupon does not apply to
    QList<qint64> notAllowProducts; // products it does not apply to
    QList<qint64> notAllowClass;    // customer classes it does not apply to

    static Code fromJson(const Json &j);
    // All ten keys, nulls and empty lists included.
    Json toJson() const;

    bool isRate() const { return discountType == rateType; }
    // A rate within 0..100, or an amount from 0 up to what a till takes
    // (input_bounds.h); none is within too. A coupon beyond them is refused.
    bool discountWithinBounds() const;
    // The discount the coupon gives on `base` (the amount it applies to),
    // in whole halalas: never negative and never more than the base, so a
    // negative or oversized value from the back office cannot raise a sale.
    double discountOn(double base) const;
};
