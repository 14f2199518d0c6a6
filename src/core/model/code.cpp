/*
 * Reads and writes a coupon's terms through one field table and works out the discount they give.
 * The list members have entries of their own, so that each element's kind is checked on reading.
 * discountOn() does not call discountWithinBounds(): it limits the result by itself, and judging
 * the terms is left to the caller.
 */
#include "core/model/code.h"

#include <algorithm>
#include <cmath>

#include "core/model/json_fields.h"
#include "core/pricing/input_bounds.h"

using namespace JsonRead;

namespace {

// Gives an empty list when there is none under the key; one element that is not a text makes the
// whole read fail.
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
            // The kind counts, not the value: 3.0 is a floating-point number in JSON terms and is
            // refused like the text "3".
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

namespace {

using JsonFields::custom;
using JsonFields::field;

constexpr auto kCodeFields = std::make_tuple(
    field<&Code::code>("code"),
    field<&Code::startDate>("start_date"),
    field<&Code::status>("status"),
    field<&Code::endDate>("end_date"),
    custom<Code>(
        "stores", [](Code &c, const Json &j, const char *key) { c.stores = texts(j, key); },
        [](const Code &c) {
            Json list = Json::array();
            for (const QString &s : c.stores)
                list.push_back(s.toStdString());
            return list;
        }),
    field<&Code::discountType>("discount_type"),
    field<&Code::discountRate>("discount_rate"),
    custom<Code>(
        "not_allow_cats", [](Code &c, const Json &j, const char *key) { c.notAllowCats = integers(j, key); },
        [](const Code &c) { return integerList(c.notAllowCats); }),
    custom<Code>(
        "not_allow_products", [](Code &c, const Json &j, const char *key) { c.notAllowProducts = integers(j, key); },
        [](const Code &c) { return integerList(c.notAllowProducts); }),
    custom<Code>(
        "not_allow_class", [](Code &c, const Json &j, const char *key) { c.notAllowClass = integers(j, key); },
        [](const Code &c) { return integerList(c.notAllowClass); }));
static_assert(JsonFields::distinct(kCodeFields));

} // namespace

Code Code::fromJson(const Json &j)
{
    return JsonFields::read<Code>(j, kCodeFields, "a coupon's terms");
}

Json Code::toJson() const
{
    return JsonFields::write(*this, kCodeFields);
}

bool Code::discountWithinBounds() const
{
    if (!discountRate)
        return true;
    const double value = discountRate->value();
    // A missing discount type is not "rate", so the value is then judged as an amount.
    return isRate() ? InputBounds::discountRate(value) : InputBounds::discountAmount(value);
}

double Code::discountOn(double base) const
{
    // Counts in hundredths so that the limits below are exact: a base of 19.99 becomes 1999, and a
    // negative base becomes 0, which leaves nothing to discount.
    const qint64 baseHalalas = std::max<qint64>(0, std::llround(base * 100));
    const double rate = discountRate ? discountRate->value() : 0.0;
    // Also catches a missing rate, taken as 0 above, and keeps NaN and infinity away from
    // llround(), which has no defined value for them.
    if (!std::isfinite(rate) || rate <= 0)
        return 0.0;
    // A percentage is capped at 100 before use: 15 on 1999 halalas is 299.85, rounded to 300. An
    // amount is only converted, so 5.5 becomes 550.
    const qint64 wanted = isRate() ? std::llround(double(baseHalalas) * std::min(rate, 100.0) / 100.0)
                                   : std::llround(rate * 100);
    // An amount above the base gives just the base: 25.00 off 19.99 yields 19.99.
    return double(std::clamp<qint64>(wanted, 0, baseHalalas)) / 100.0;
}
