/*
 * Turns one product's JSON text into a Product with simdjson, falling back on the strict
 * Product::fromJson. readOne parses with a parser kept per thread and hands the object to
 * fromObject, which walks the fields once, maps each key to a switch case and converts its value
 * with the small helpers. A value of a kind they do not take throws NotTaken, which abandons the
 * half-filled product and sends the same bytes through the strict reader. Derived fields wait
 * until the walk is over, since keys may come in any order.
 */
#include "core/model/safe_json.h"
#include "core/model/product_record_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <vector>
#include <string_view>
#include <tuple>

#include "core/model/extras.h"

namespace dom = simdjson::dom;

namespace {

// Copies the string out of the parser: simdjson's view points into buffers that the next parse on
// the same parser overwrites.
QString text(const dom::element &v)
{
    const std::string_view s = take(v.get_string());
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A number as nlohmann reads it: integers that fit a signed 64-bit value
// are integers; anything else (huge integers) is left to the strict reader.
JsonNumber number(const dom::element &v)
{
    // 9223372036854775808, one past the signed range, arrives as UINT64 and lands in default, as
    // do strings and booleans.
    switch (v.type()) {
    case dom::element_type::INT64: return JsonNumber::integer(take(v.get_int64()));
    case dom::element_type::DOUBLE: return JsonNumber(take(v.get_double()));
    default: throw NotTaken{};
    }
}

// Takes only what simdjson typed as INT64: 5 passes, while 5.0 is a DOUBLE and throws, leaving the
// strict reader to decide.
qint64 integer(const dom::element &v)
{
    if (v.type() != dom::element_type::INT64)
        throw NotTaken{};
    return take(v.get_int64());
}

// Accepts a boolean or an integer, of which only 1 means true: 0 and 2 both read as false, and a
// string "1" throws.
bool flag(const dom::element &v)
{
    if (v.type() == dom::element_type::BOOL)
        return take(v.get_bool());
    return integer(v) == 1;
}

// A value the record keeps as received (or reads with its own reader).
Json whole(const dom::element &v)
{
    switch (v.type()) {
    case dom::element_type::NULL_VALUE: return Json(nullptr);
    case dom::element_type::BOOL: return Json(take(v.get_bool()));
    case dom::element_type::STRING: return Json(std::string(take(v.get_string())));
    case dom::element_type::INT64:
    case dom::element_type::DOUBLE: return number(v).toJson();
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT: {
        // Within the record's depth bound already.
        const std::string text = simdjson::minify(v);
        // The subtree is written out and parsed again because the record keeps a Json, not a
        // simdjson element. A huge integer inside it goes by SafeJson's reading, where one at the
        // top throws.
        Json j = SafeJson::parseChecked(text.data(), text.data() + text.size());
        if (j.is_discarded())
            throw NotTaken{};
        return j;
    }
    default: throw NotTaken{};
    }
}

// The product keys the reader knows, in a fixed order (the bit of each in
// the "seen" mask: a repeated key keeps its first value, as SafeJson and so
// the strict reader read it).
enum Key : int {
    kId, kFatherId, kArName, kEnName, kPrice, kPrices, kCost, kBarcode, kImage, kUnitId, kUnitName,
    kEnUnitName, kExtra, kTypeId, kProductType, kTaxType, kTax, kMinTax, kTaxRate, kTaxStatus, kTaxName,
    kTaxNum, kTaxType2, kTax2, kMinTax2, kTaxRate2, kTaxName2, kTaxNum2, kAvailable, kCalcTax, kCount,
    kRentType, kRentPeriod, kFixed, kCategories, kSitePrice, kDistributionPrice, kWholesalePrice, kUnknown
};

// Linear search; an unlisted key gives kUnknown, which fromObject skips. kUnknown, last in Key, is
// also the table's size: a Key added without a name here would leave a default entry, an empty
// name mapped to kId, so the two must grow together.
Key keyOf(std::string_view k)
{
    static const std::array<std::pair<std::string_view, Key>, kUnknown> names = {{
        {"id", kId}, {"father_id", kFatherId}, {"ar_name", kArName}, {"en_name", kEnName}, {"price", kPrice},
        {"prices", kPrices}, {"cost", kCost}, {"barcode", kBarcode}, {"image", kImage}, {"unit_id", kUnitId},
        {"unit_name", kUnitName}, {"en_unit_name", kEnUnitName}, {"extra", kExtra}, {"type_id", kTypeId},
        {"product_type", kProductType}, {"tax_type", kTaxType}, {"tax", kTax}, {"tax_minimum_1", kMinTax},
        {"tax_rate", kTaxRate}, {"tax_status", kTaxStatus}, {"tax_name", kTaxName}, {"tax_id", kTaxNum},
        {"tax_type_2", kTaxType2}, {"tax_2", kTax2}, {"tax_minimum_2", kMinTax2}, {"tax_rate_2", kTaxRate2},
        {"tax_name_2", kTaxName2}, {"tax_id_2", kTaxNum2}, {"available_count", kAvailable},
        {"calc_tax", kCalcTax}, {"count", kCount}, {"rent_type", kRentType}, {"rent_period", kRentPeriod},
        {"fixed", kFixed}, {"categories", kCategories}, {"site_price", kSitePrice},
        {"distribution_price", kDistributionPrice}, {"wholesale_price", kWholesalePrice},
    }};
    for (const auto &[name, key] : names)
        if (name == k)
            return key;
    return kUnknown;
}

// The price-list keys shared by every product (one text each, not one per product).
const QString &flatPriceKey(int i)
{
    // Index order matches `flat` in fromObject: 0 price, 1 site, 2 distribution, 3 wholesale.
    static const std::array<QString, 4> keys = {QStringLiteral("price"), QStringLiteral("site_price"),
                                                QStringLiteral("distribution_price"),
                                                QStringLiteral("wholesale_price")};
    return keys[size_t(i)];
}

} // namespace

namespace ProductRecordReader {

Product fromObject(const dom::object &object)
{
    Product p;
    quint64 seen = 0;
    bool hasPrice = false;
    bool hasPriceMap = false;
    std::array<std::optional<double>, 4> flat; // price, site, distribution, wholesale
    for (const dom::key_value_pair &field : object) {
        const Key key = keyOf(field.key);
        if (key == kUnknown)
            continue;
        // kUnknown is 38, so each known key has its own bit within the 64.
        const quint64 bit = quint64(1) << key;
        if (seen & bit)
            continue;
        // Marked before the null test, so a first null also holds: {"price": null, "price": 5} has
        // no price and ends in NotTaken below.
        seen |= bit;
        const dom::element &v = field.value;
        if (v.is_null())
            continue; // null reads as absent
        switch (key) {
        case kId: p.id = integer(v); break;
        case kFatherId: p.fatherId = whole(v); break;
        case kArName: p.arName = text(v); break;
        case kEnName: p.enName = text(v); break;
        case kPrice: {
            const double d = number(v).value();
            p.oPrice = d;
            flat[0] = d;
            hasPrice = true;
            break;
        }
        case kSitePrice: flat[1] = number(v).value(); break;
        case kDistributionPrice: flat[2] = number(v).value(); break;
        case kWholesalePrice: flat[3] = number(v).value(); break;
        case kPrices: {
            const dom::object map = take(v.get_object());
            // Set even for an empty map, and then no flat price is added: those are used only when
            // "prices" is absent or null.
            hasPriceMap = true;
            std::vector<std::string_view> names;
            for (const dom::key_value_pair &entry : map) {
                const std::string_view name = entry.key;
                // A repeated price list: its first amount (or null) holds,
                // as the strict reader reads it.
                if (std::find(names.begin(), names.end(), name) != names.end())
                    continue;
                // Recorded before the null test, so in {"a": null, "a": 3} the list a gets no
                // amount.
                names.push_back(name);
                const dom::element &amount = entry.value;
                if (amount.is_null())
                    continue;
                p.prices.insert(QString::fromUtf8(name.data(), qsizetype(name.size())), number(amount).value());
            }
            break;
        }
        case kCost: p.cost = whole(v); break;
        case kBarcode: p.barcode = text(v); break;
        case kImage: p.image = text(v); break;
        case kUnitId: p.unitId = whole(v); break;
        case kUnitName: p.unitName = text(v); break;
        case kEnUnitName: p.enUnitName = text(v); break;
        case kExtra: {
            // An empty string stands for no extras; a string with text in it is left to the strict
            // reader.
            if (v.type() == dom::element_type::STRING) {
                if (!take(v.get_string()).empty())
                    throw NotTaken{};
                break;
            }
            const Json list = whole(v);
            if (!list.is_array())
                throw NotTaken{};
            for (const Json &e : list)
                p.extras.append(Extras::fromJson(e));
            break;
        }
        case kTypeId: p.typeId = integer(v); break;
        case kProductType: p.productType = text(v); break;
        case kTaxType: p.taxType = flag(v); break;
        case kTax: p.tax = number(v); break;
        case kMinTax: p.minTax = number(v); break;
        case kTaxRate: p.taxRate = integer(v); break;
        case kTaxStatus: p.taxStatus = integer(v); break;
        case kTaxName: p.taxName = text(v); break;
        case kTaxNum: p.taxNum = integer(v); break;
        case kTaxType2: p.taxType2 = flag(v); break;
        case kTax2: p.tax2 = number(v); break;
        case kMinTax2: p.minTax2 = number(v); break;
        case kTaxRate2: p.taxRate2 = integer(v); break;
        case kTaxName2: p.taxName2 = text(v); break;
        case kTaxNum2: p.taxNum2 = integer(v); break;
        case kAvailable: p.availableCount = integer(v); break;
        case kCalcTax: p.calcTax = number(v).value(); break;
        case kCount: p.count = number(v).value(); break;
        case kRentType: p.rentType = RentEx::toRent(text(v)); break;
        case kRentPeriod: p.rentPeriod = integer(v); break;
        case kFixed: p.pinned = flag(v); break;
        case kCategories: {
            const Json list = whole(v);
            if (!list.is_array())
                throw NotTaken{};
            p.categories.reserve(qsizetype(list.size()));
            for (const Json &c : list)
                p.categories.append(Category::fromJson(c));
            break;
        }
        case kUnknown: break;
        }
    }
    if (!hasPrice)
        throw NotTaken{}; // the strict reader names the missing price
    // Builds the map from the flat fields: price 10 and site_price 9 give two entries, and a field
    // that was absent or null adds none.
    if (!hasPriceMap) {
        for (int i = 0; i < 4; ++i)
            if (flat[size_t(i)])
                p.prices.insert(flatPriceKey(i), *flat[size_t(i)]);
    }
    p.requireBounds();
    std::tie(p.enType, p.arType) = Product::typeLabel(p.typeId);
    p.sellingPrice = p.oPrice;
    if (!p.calcTax)
        p.calcTax = 0.0;
    return p;
}

std::optional<Product> readOne(const char *data, size_t length)
{
    // One parser per thread: a record is built wherever it is first used.
    // Bounded like any reply (the record reader and copies recurse per
    // level): the parser refuses deeper nesting as it reads, which spares
    // the separate pass that counts it (a fifth of building a record).
    thread_local dom::parser parser = [] {
        dom::parser bounded;
        (void)bounded.allocate(4096, size_t(SafeJson::maxDepth));
        return bounded;
    }();
    // The parser's depth differs from the bound when the allocation above did not take effect. The
    // nesting is then counted here, and text that is too deep gives none without trying the strict
    // reader.
    if (parser.max_depth() != size_t(SafeJson::maxDepth) && SafeJson::tooDeep(data, data + length))
        return std::nullopt;
    try {
        // The false keeps simdjson from copying the text into a padded buffer of its own: it reads
        // in place and may look past the end, which is why the caller supplies the padding.
        const dom::element doc = take(parser.parse(data, length, false));
        return fromObject(take(doc.get_object()));
    } catch (const NotTaken &) {
    } catch (const std::exception &) {
    }
    // Reached only when the fast reader threw. The catches are empty because whatever stopped it,
    // a kind not taken or a syntax error, is judged afresh here, and nothing of the partly filled
    // product is kept.
    try {
        const Json j = SafeJson::parse(data, data + length);
        return j.is_discarded() ? std::nullopt : std::optional<Product>(Product::fromJson(j));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace ProductRecordReader
