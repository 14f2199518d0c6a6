#pragma once

#include <QString>
#include <optional>

#include "core/model/account.h"
#include "core/model/payment_by.h"

// A payment already made on an invoice, with its payer and ledger account.
// A stored sale's payment lines are also read in this form.
struct AdvancedPayment
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    AdvancedPayment();
    AdvancedPayment(const AdvancedPayment &);
    AdvancedPayment(AdvancedPayment &&) noexcept;
    AdvancedPayment &operator=(const AdvancedPayment &);
    AdvancedPayment &operator=(AdvancedPayment &&) noexcept;
    ~AdvancedPayment();

    std::optional<JsonNumber> amount;
    std::optional<QString> createdAt;
    std::optional<QString> name;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<JsonNumber> paymentId;
    std::optional<PaymentBy> paymentBy;
    std::optional<QString> methodId;  // any value, as its text
    std::optional<QString> accountId; // any value, as its text
    std::optional<JsonNumber> id;
    std::optional<QString> image;
    Json methodImage; // kept as received
    std::optional<Account> account;

    static AdvancedPayment fromJson(const Json &j);
    // "payment_by" and "account" are written only when present.
    Json toJson() const;
};
