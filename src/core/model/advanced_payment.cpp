#include "core/model/advanced_payment.h"

using namespace JsonRead;

AdvancedPayment AdvancedPayment::fromJson(const Json &j)
{
    requireObject(j, "an advance payment");
    AdvancedPayment a;
    a.amount = optJsonNumber(j, "amount");
    a.createdAt = optString(j, "created_at");
    a.name = optString(j, "name");
    a.arName = optString(j, "ar_name");
    a.enName = optString(j, "en_name");
    a.paymentId = optJsonNumber(j, "payment_id");
    if (const Json *payer = optObject(j, "payment_by"))
        a.paymentBy = PaymentBy::fromJson(*payer);
    a.methodId = optTextForm(j, "method_id");
    a.accountId = optTextForm(j, "account_id");
    a.id = optJsonNumber(j, "id");
    a.image = optString(j, "image");
    a.methodImage = anyValue(j, "method_image");
    if (const Json *account = optObject(j, "account"))
        a.account = Account::fromJson(*account);
    return a;
}

Json AdvancedPayment::toJson() const
{
    Json j = JsonWrite::object(13);
    j["amount"] = JsonWrite::value(amount);
    j["created_at"] = JsonWrite::value(createdAt);
    j["name"] = JsonWrite::value(name);
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["payment_id"] = JsonWrite::value(paymentId);
    if (paymentBy)
        j["payment_by"] = paymentBy->toJson();
    j["method_id"] = JsonWrite::value(methodId);
    j["account_id"] = JsonWrite::value(accountId);
    j["id"] = JsonWrite::value(id);
    j["image"] = JsonWrite::value(image);
    j["method_image"] = methodImage;
    if (account)
        j["account"] = account->toJson();
    return j;
}

AdvancedPayment::AdvancedPayment() = default;
AdvancedPayment::AdvancedPayment(const AdvancedPayment &) = default;
AdvancedPayment::AdvancedPayment(AdvancedPayment &&) noexcept = default;
AdvancedPayment &AdvancedPayment::operator=(const AdvancedPayment &) = default;
AdvancedPayment &AdvancedPayment::operator=(AdvancedPayment &&) noexcept = default;
AdvancedPayment::~AdvancedPayment() = default;
