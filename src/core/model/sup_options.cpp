/*
 * Reads an option from JSON, writes it back under the same keys, and derives its signed amount and
 * hash from those fields.
 */
#include "core/model/sup_options.h"

#include "core/pricing/input_bounds.h"

#include <QHashFunctions>

#include "core/model/json_number.h"

using namespace JsonRead;

SupOptions SupOptions::fromJson(const Json &j)
{
    requireObject(j, "an option");
    SupOptions o;
    o.arText = optString(j, "ar_text");
    o.enText = optString(j, "en_text");
    o.priceType = optString(j, "price_type");
    // A price that is no number (empty text, "null", "abc") is no price, never
    // an error; nor is one beyond what a till takes.
    o.price = lenientDecimal(j, "price");
    if (o.price && !InputBounds::amount(*o.price))
        o.price.reset();
    o.priceCalcType = optNumber(j, "price_calc_type");
    return o;
}

Json SupOptions::toJson() const
{
    Json j = Json::object();
    j["ar_text"] = JsonWrite::value(arText);
    j["en_text"] = JsonWrite::value(enText);
    j["price_type"] = JsonWrite::value(priceType);
    // Without a price the text "null" is written, which fromJson reads back as no price.
    j["price"] = price ? JsonWrite::decimalText(*price).toStdString() : std::string("null");
    j["price_calc_type"] = JsonWrite::value(priceCalcType);
    return j;
}

double SupOptions::priceEffect() const
{
    const double p = price.value_or(0);
    // A missing type subtracts too: 2.5 gives 2.5 with "+", but -2.5 with none.
    return priceType == QStringLiteral("+") ? p : -p;
}

size_t qHash(const SupOptions &o, size_t seed)
{
    // Equality ignores priceType and priceCalcType, so hashing them would give equal options
    // different hashes.
    return qHashMulti(seed, o.arText.value_or(QString()), o.enText.value_or(QString()), o.price.value_or(0.0),
                      o.price.has_value());
}
