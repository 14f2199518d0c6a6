/*
 * Converts a ledger account between JSON and the struct, one line per key and under the same names
 * in both directions. Numbers and texts go through typed readers into optionals, while the members
 * of no fixed kind are carried as raw Json. Writing sets every key whatever the members hold, so a
 * key added to one function needs its twin in the other.
 */
#include "core/model/account.h"

using namespace JsonRead;

Account Account::fromJson(const Json &j)
{
    // Comes before the first lookup, because the readers below look up keys in j.
    requireObject(j, "an account");
    Account a;
    a.id = optJsonNumber(j, "id");
    a.siteId = optJsonNumber(j, "site_id");
    a.reportTo = optJsonNumber(j, "report_to");
    a.mainId = optJsonNumber(j, "main_id");
    a.arName = optString(j, "ar_name");
    a.enName = optString(j, "en_name");
    a.status = optJsonNumber(j, "status");
    a.fatherId = optJsonNumber(j, "father_id");
    a.modelType = anyValue(j, "model_type");
    a.modelId = anyValue(j, "model_id");
    a.storeId = optJsonNumber(j, "store_id");
    a.accountId = anyValue(j, "account_id");
    a.accountType = anyValue(j, "account_type");
    a.type = anyValue(j, "type");
    a.arDescription = anyValue(j, "ar_description");
    a.enDescription = anyValue(j, "en_description");
    a.createdAt = optString(j, "created_at");
    a.updatedAt = optString(j, "updated_at");
    a.name = optString(j, "name");
    return a;
}

Json Account::toJson() const
{
    // 19 is the number of keys set below; keep it in step when a key is added or removed.
    Json j = JsonWrite::object(19);
    j["id"] = JsonWrite::value(id);
    j["site_id"] = JsonWrite::value(siteId);
    j["report_to"] = JsonWrite::value(reportTo);
    j["main_id"] = JsonWrite::value(mainId);
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["status"] = JsonWrite::value(status);
    j["father_id"] = JsonWrite::value(fatherId);
    j["model_type"] = modelType;
    j["model_id"] = modelId;
    j["store_id"] = JsonWrite::value(storeId);
    j["account_id"] = accountId;
    j["account_type"] = accountType;
    j["type"] = type;
    j["ar_description"] = arDescription;
    j["en_description"] = enDescription;
    j["created_at"] = JsonWrite::value(createdAt);
    j["updated_at"] = JsonWrite::value(updatedAt);
    j["name"] = JsonWrite::value(name);
    return j;
}
