#include "core/model/payments.h"

#include "core/model/json_number.h"

using namespace JsonRead;

Payments Payments::fromJson(const Json &j)
{
    requireObject(j, "a payment line");
    Payments p;
    p.amount = optNumber(j, "amount");
    p.methodId = optTextForm(j, "method_id");
    p.accountId = optTextForm(j, "account_id");
    return p;
}

Json Payments::toJson() const
{
    Json j = Json::object();
    j["amount"] = JsonWrite::value(amount);
    j["method_id"] = JsonWrite::value(methodId);
    j["account_id"] = JsonWrite::value(accountId);
    return j;
}
