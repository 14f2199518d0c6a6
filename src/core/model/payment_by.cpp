/*
 * Reads a payer from JSON and writes it back under the same keys, so the two methods must be
 * changed together. A value that was absent or null on reading leaves as an explicit null. Numbers
 * keep their integer or real form through JsonNumber.
 */
#include "core/model/payment_by.h"

using namespace JsonRead;

PaymentBy PaymentBy::fromJson(const Json &j)
{
    // Without this check a text or list would yield an empty payer, since the readers below treat
    // a non-object as having no keys.
    requireObject(j, "a payer");
    PaymentBy p;
    p.id = optJsonNumber(j, "id");
    p.arName = optString(j, "ar_name");
    p.enName = optString(j, "en_name");
    p.name = optString(j, "name");
    p.image = optString(j, "image");
    p.banner = anyValue(j, "banner");
    p.genderName = optString(j, "gender_name");
    p.remainingTicketsCount = optJsonNumber(j, "remaining_tickets_count");
    p.haveValidContract = optJsonNumber(j, "have_valid_contract");
    p.idImage = optString(j, "id_image");
    return p;
}

Json PaymentBy::toJson() const
{
    Json j = Json::object();
    j["id"] = JsonWrite::value(id);
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["name"] = JsonWrite::value(name);
    j["image"] = JsonWrite::value(image);
    j["banner"] = banner;
    j["gender_name"] = JsonWrite::value(genderName);
    j["remaining_tickets_count"] = JsonWrite::value(remainingTicketsCount);
    j["have_valid_contract"] = JsonWrite::value(haveValidContract);
    j["id_image"] = JsonWrite::value(idImage);
    return j;
}
