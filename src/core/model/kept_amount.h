#pragma once

#include "core/model/json_number.h"
#include "core/pricing/money.h"

// An amount of money that is written back in the form it was read in: the
// till computes with the amount to the halala, and a record that only carries
// it (a queued sale, a back-office invoice reprinted) writes the number it
// received, an integer ("discount": 3) as an integer. An amount the till
// sets is written as a real.
class KeptAmount
{
public:
    KeptAmount() = default; // 0, written as 0.0
    explicit KeptAmount(Money amount) : _amount(amount), _written(amount.toDouble()) {}
    static KeptAmount read(const JsonNumber &number)
    {
        KeptAmount kept;
        kept._amount = Money::of(number.value());
        kept._written = number;
        return kept;
    }

    Money amount() const { return _amount; }
    // The number as it is written.
    const JsonNumber &written() const { return _written; }
    Json toJson() const { return _written.toJson(); }

private:
    Money _amount;
    JsonNumber _written{0.0};
};
