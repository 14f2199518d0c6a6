#include "core/model/code.h"

#include <algorithm>
#include <cmath>

using namespace JsonRead;

namespace {

QStringList texts(const Json &j, const char *key)
{
    QStringList out;
    if (const Json *list = optArray(j, key))
        for (const Json &e : *list) {
            if (!e.is_string())
                detail::wrongKind(key, "a list of texts", e);
            out.append(toQString(e));
        }
    return out;
}

QList<qint64> integers(const Json &j, const char *key)
{
    QList<qint64> out;
    if (const Json *list = optArray(j, key))
        for (const Json &e : *list) {
            if (!e.is_number_integer())
                detail::wrongKind(key, "a list of integers", e);
            out.append(e.get<qint64>());
        }
    return out;
}

Json integerList(const QList<qint64> &values)
{
    Json out = Json::array();
    for (qint64 v : values)
        out.push_back(v);
    return out;
}

} // namespace

Code Code::fromJson(const Json &j)
{
    requireObject(j, "a coupon's terms");
    Code c;
    c.code = optString(j, "code");
    c.startDate = optString(j, "start_date");
    c.status = optJsonNumber(j, "status");
    c.endDate = optString(j, "end_date");
    c.stores = texts(j, "stores");
    c.discountType = optString(j, "discount_type");
    c.discountRate = optJsonNumber(j, "discount_rate");
    c.notAllowCats = integers(j, "not_allow_cats");
    c.notAllowProducts = integers(j, "not_allow_products");
    c.notAllowClass = integers(j, "not_allow_class");
    return c;
}

Json Code::toJson() const
{
    Json j = Json::object();
    j["code"] = JsonWrite::value(code);
    j["start_date"] = JsonWrite::value(startDate);
    j["status"] = JsonWrite::value(status);
    j["end_date"] = JsonWrite::value(endDate);
    Json storeList = Json::array();
    for (const QString &s : stores)
        storeList.push_back(s.toStdString());
    j["stores"] = std::move(storeList);
    j["discount_type"] = JsonWrite::value(discountType);
    j["discount_rate"] = JsonWrite::value(discountRate);
    j["not_allow_cats"] = integerList(notAllowCats);
    j["not_allow_products"] = integerList(notAllowProducts);
    j["not_allow_class"] = integerList(notAllowClass);
    return j;
}

double Code::discountOn(double base) const
{
    const qint64 baseHalalas = std::max<qint64>(0, std::llround(base * 100));
    const double rate = discountRate ? discountRate->value() : 0.0;
    if (!std::isfinite(rate) || rate <= 0)
        return 0.0;
    const qint64 wanted = isRate() ? std::llround(double(baseHalalas) * std::min(rate, 100.0) / 100.0)
                                   : std::llround(rate * 100);
    return double(std::clamp<qint64>(wanted, 0, baseHalalas)) / 100.0;
}
