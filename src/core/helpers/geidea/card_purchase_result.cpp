#include "core/helpers/geidea/card_purchase_result.h"

CardPurchaseResult CardPurchaseResult::failure(const QString &errorKey)
{
    CardPurchaseResult result;
    result.outcome = Outcome::Failed;
    result.errorKey = errorKey;
    return result;
}
