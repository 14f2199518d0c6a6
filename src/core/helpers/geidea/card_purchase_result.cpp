/*
 * Builds the two results that carry an error key instead of a terminal's answer.
 */
#include "core/helpers/geidea/card_purchase_result.h"

CardPurchaseResult CardPurchaseResult::failure(const QString &errorKey)
{
    CardPurchaseResult result;
    result.outcome = Outcome::Failed;
    result.errorKey = errorKey;
    return result;
}

CardPurchaseResult CardPurchaseResult::unknown(const QString &errorKey)
{
    // Starts from failure so both share the key handling; only the outcome differs.
    CardPurchaseResult result = failure(errorKey);
    result.outcome = Outcome::Unknown;
    return result;
}
