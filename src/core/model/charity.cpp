/*
 * Converts donation targets from and to JSON, singly and as a list whose order is kept in both
 * directions.
 */
#include "core/model/charity.h"

using namespace JsonRead;

Charity Charity::fromJson(const Json &j)
{
    requireObject(j, "a charity");
    Charity c;
    c.text = optString(j, "text");
    c.id = optJsonNumber(j, "id");
    c.accountId = optJsonNumber(j, "account_id");
    return c;
}

Json Charity::toJson() const
{
    Json j = Json::object();
    j["text"] = JsonWrite::value(text);
    j["id"] = JsonWrite::value(id);
    j["account_id"] = JsonWrite::value(accountId);
    return j;
}

QList<Charity> Charities::fromJson(const Json &list)
{
    requireArray(list, "the charities");
    QList<Charity> out;
    out.reserve(qsizetype(list.size()));
    for (const Json &e : list)
        out.append(Charity::fromJson(e));
    return out;
}

Json Charities::toJson(const QList<Charity> &charities)
{
    // Made an array from the start, so that an empty list is written as [] and not as null, which
    // fromJson() would refuse.
    Json list = Json::array();
    for (const Charity &c : charities)
        list.push_back(c.toJson());
    return list;
}
