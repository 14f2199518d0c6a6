/*
 * Builds a product record from JSON, checks its figures and writes it back. One field table drives
 * both directions: fromJson reads through it, refuses out-of-bounds figures, then fills the type
 * labels and the selling price, which the table does not read. soldLineFromJson starts from that
 * result and lays the prices of a sold line over it. On writing, the table leaves inv_price null
 * and toJson puts in what price() gives for the chosen list. Equality looks at id, size and
 * extras, not at prices or counts.
 */
#include "core/model/product.h"

#include "core/model/json_fields.h"
#include "core/pricing/input_bounds.h"

using namespace JsonRead;

std::optional<double> PriceList::value(const QString &key) const
{
    for (const Entry &e : _entries)
        if (e.key == key)
            return e.amount;
    return std::nullopt;
}

// An existing key is overwritten in place, so keys stay unique and keep the position of their
// first insert.
void PriceList::insert(const QString &key, double amount)
{
    for (Entry &e : _entries) {
        if (e.key == key) {
            e.amount = amount;
            return;
        }
    }
    _entries.append({key, amount});
}

Json PriceList::toJson() const
{
    Json j = Json::object();
    for (const Entry &e : _entries)
        j[e.key.toStdString()] = e.amount; // always a real: 12 is written 12.0
    return j;
}

namespace {

// A prices object, even an empty one, settles the matter and the flat keys are then ignored. Only
// when it is absent or null are lists made from the flat keys present: price 10 and site_price 12
// give two lists named "price" and "site_price".
PriceList readPrices(const Json &j)
{
    PriceList prices;
    if (const Json *map = optObject(j, "prices")) {
        for (auto it = map->begin(); it != map->end(); ++it) {
            // A null entry is left out, so asking for that list falls back to the base price.
            if (it->is_null())
                continue;
            if (!it->is_number())
                throw DataFormatError("data format error: the price list \"" + it.key() + "\" should be a number, got "
                                      + it->type_name());
            prices.insert(QString::fromStdString(it.key()), it->get<double>());
        }
        return prices;
    }
    // No price lists: they are built from the flat price keys.
    for (const char *key : {"price", "site_price", "distribution_price", "wholesale_price"})
        if (const auto amount = optNumber(j, key))
            prices.insert(QString::fromLatin1(key), *amount);
    return prices;
}

QList<Extras> readExtras(const Json &j)
{
    QList<Extras> extras;
    const auto it = j.find("extra");
    // An empty text counts as no extras; without this test optArray would throw on it, as it still
    // does for other text.
    if (it == j.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string &>().empty()))
        return extras;
    const Json *list = optArray(j, "extra");
    extras.reserve(qsizetype(list->size()));
    for (const Json &e : *list)
        extras.append(Extras::fromJson(e));
    return extras;
}

} // namespace

// The pair is English then Arabic, the order in which fromJson unpacks it. A missing type becomes
// 0 and so gets the unknown label, as do unlisted numbers such as 9.
std::pair<QString, QString> Product::typeLabel(std::optional<qint64> typeId)
{
    switch (typeId.value_or(0)) {
    case 1: return {QStringLiteral("Normal Product"), QStringLiteral("منتج عادي")};
    case 2: return {QStringLiteral("Food Product"), QStringLiteral("منتج غذائي")};
    case 3: return {QStringLiteral("Digital Card Product"), QStringLiteral("منتج بطاقات رقمية")};
    case 4: return {QStringLiteral("Digital Product"), QStringLiteral("منتج رقمي")};
    case 5: return {QStringLiteral("Donation Product"), QStringLiteral("منتج تبرع")};
    case 6: return {QStringLiteral("Group Product"), QStringLiteral("منتج مجمع")};
    case 7: return {QStringLiteral("Man factory Product"), QStringLiteral("منتج صناعي")};
    case 8: return {QStringLiteral("GiftsCards"), QStringLiteral("بطاقات اهداء")};
    case 14: return {QStringLiteral("Sewing Product"), QStringLiteral("منتج تفصيل")};
    default: return {QStringLiteral("Unknown Type"), QStringLiteral("نوع غير معروف")};
    }
}

namespace {

using JsonFields::field;

// A custom entry pairs its own reader and writer for one key. inv_price has no reader, so fromJson
// ignores it. The price key serves two entries: as the base price and, when there is no prices
// object, as a price list.
constexpr auto kProductFields = std::make_tuple(
    field<&Product::id>("id"),
    field<&Product::fatherId>("father_id"),
    field<&Product::arName>("ar_name"),
    field<&Product::enName>("en_name"),
    // The base price must be there; it is written as a real.
    JsonFields::custom<Product>(
        "price", [](Product &p, const Json &j, const char *key) { p.oPrice = requireNumber(j, key); },
        [](const Product &p) { return Json(p.oPrice); }),
    // Its place; toJson writes the price at the list it is given.
    JsonFields::custom<Product>("inv_price", nullptr, [](const Product &) { return Json(nullptr); }),
    JsonFields::custom<Product>(
        "prices", [](Product &p, const Json &j, const char *) { p.prices = readPrices(j); },
        [](const Product &p) { return p.prices.toJson(); }),
    field<&Product::cost>("cost"),
    field<&Product::barcode>("barcode"),
    field<&Product::image>("image"),
    field<&Product::unitId>("unit_id"),
    field<&Product::unitName>("unit_name"),
    field<&Product::enUnitName>("en_unit_name"),
    JsonFields::custom<Product>(
        "extra", [](Product &p, const Json &j, const char *) { p.extras = readExtras(j); },
        [](const Product &p) { return JsonFields::List<Extras>::write(p.extras); }),
    field<&Product::typeId>("type_id"),
    field<&Product::productType>("product_type"),
    field<&Product::taxType, JsonFields::Flag>("tax_type"),
    field<&Product::tax>("tax"),
    field<&Product::minTax>("tax_minimum_1"),
    field<&Product::taxRate>("tax_rate"),
    field<&Product::taxStatus>("tax_status"),
    field<&Product::taxName>("tax_name"),
    field<&Product::taxNum>("tax_id"),
    field<&Product::taxType2, JsonFields::Flag>("tax_type_2"),
    field<&Product::tax2>("tax_2"),
    field<&Product::minTax2>("tax_minimum_2"),
    field<&Product::taxRate2>("tax_rate_2"),
    field<&Product::taxName2>("tax_name_2"),
    field<&Product::taxNum2>("tax_id_2"),
    field<&Product::availableCount>("available_count"),
    field<&Product::sellingPrice>("selling_price", JsonFields::NotRead), // read from "price"
    field<&Product::calcTax>("calc_tax", JsonFields::ReadZero),
    field<&Product::count>("count"),
    JsonFields::custom<Product>(
        "rent_type",
        [](Product &p, const Json &j, const char *key) {
            if (const auto rent = optString(j, key))
                p.rentType = RentEx::toRent(*rent);
        },
        [](const Product &p) { return p.rentType ? Json(RentEx::name(*p.rentType).toStdString()) : Json(nullptr); }),
    field<&Product::rentPeriod>("rent_period"),
    field<&Product::pinned, JsonFields::Flag>("fixed"),
    field<&Product::categories>("categories"),
    field<&Product::size>("size", JsonFields::NotRead));
static_assert(JsonFields::distinct(kProductFields));

} // namespace

Product Product::fromJson(const Json &j)
{
    Product p = JsonFields::read<Product>(j, kProductFields, "a product");
    p.requireBounds();
    std::tie(p.enType, p.arType) = typeLabel(p.typeId);
    // The table does not read selling_price, so the base price is used until soldLineFromJson
    // replaces it.
    p.sellingPrice = p.oPrice;
    return p;
}

void Product::requireBounds() const
{
    // Throws, so the first figure out of bounds ends the check and no product is returned; the
    // message names the key at fault.
    const auto refuse = [](const std::string &what) {
        throw DataFormatError("data format error: " + what + " is beyond what a till takes");
    };
    const auto amount = [&refuse](double value, const char *key) {
        if (!InputBounds::amount(value))
            refuse(std::string("\"") + key + "\"");
    };
    amount(oPrice, "price");
    for (const PriceList::Entry &e : prices.entries())
        if (!InputBounds::amount(e.amount))
            refuse("the price list \"" + e.key.toStdString() + "\"");
    amount(tax, "tax");
    amount(tax2, "tax_2");
    if (minTax)
        amount(*minTax, "tax_minimum_1");
    if (minTax2)
        amount(*minTax2, "tax_minimum_2");
    if (calcTax)
        amount(*calcTax, "calc_tax");
    if (taxRate && !InputBounds::taxRate(*taxRate))
        refuse("\"tax_rate\"");
    if (taxRate2 && !InputBounds::taxRate(*taxRate2))
        refuse("\"tax_rate_2\"");
    if (!InputBounds::countMagnitude(count))
        refuse("\"count\"");
}

Product Product::soldLineFromJson(const Json &j)
{
    Product p = fromJson(j);
    // Held as customPrice, so it wins over the lists: with price 10 and inv_price 8, price() gives
    // 8 whichever list is asked for.
    if (const auto sold = JsonRead::optNumber(j, "inv_price"))
        p.customPrice = *sold;
    if (const auto selling = JsonRead::optNumber(j, "selling_price"))
        p.sellingPrice = *selling;
    return p;
}

Json Product::toJson(const QString &priceList) const
{
    Json j = JsonFields::write(*this, kProductFields);
    j["inv_price"] = price(priceList); // keeps its place among the keys
    return j;
}

Json Product::linesToJson(const QList<Product> &lines, const QString &priceList)
{
    Json out = Json::array();
    out.get_ref<Json::array_t &>().reserve(size_t(lines.size()));
    for (const Product &line : lines)
        out.push_back(line.toJson(priceList));
    return out;
}

// The custom price comes first, then the list's entry, then the base. With base 10 and site_price
// 12, "site_price" gives 12 and an unknown list gives 10; a customPrice of 0 still wins, because
// only its presence is tested.
double Product::price(const QString &priceList) const
{
    if (customPrice)
        return *customPrice;
    if (const auto entry = prices.value(priceList))
        return *entry;
    return oPrice;
}

// An unset change keeps the current value, so a customPrice can be replaced but not removed this
// way. An empty extras list does remove the extras.
Product Product::copyWith(const ProductChanges &changes) const
{
    Product p = *this;
    if (changes.count)
        p.count = *changes.count;
    if (changes.customPrice)
        p.customPrice = changes.customPrice;
    if (changes.oPrice)
        p.oPrice = *changes.oPrice;
    p.extras.clear();
    // Reads from the changes or from this object, not from p, whose list was just cleared.
    for (const Extras &e : changes.extras ? *changes.extras : extras)
        p.extras.append(e.copyWith());
    return p;
}

// No size and a size without an id both give null, so operator== treats them as the same. Json
// compares numbers by value, so 2 equals 2.0.
Json Product::sizeId() const
{
    return size && size->id ? size->id->toJson() : Json(nullptr);
}

bool Product::operator==(const Product &other) const
{
    if (this == &other)
        return true;
    if (id != other.id)
        return false;
    if (sizeId() != other.sizeId())
        return false;
    return equalsByValue(other.extras);
}

// Compares position by position, so the same extras in another order are unequal. Of each option
// only arText counts. The size checks come first and keep the indexes into the other list in
// range.
bool Product::equalsByValue(const QList<Extras> &otherExtras) const
{
    if (extras.size() != otherExtras.size())
        return false;
    for (qsizetype i = 0; i < extras.size(); ++i) {
        const Extras &a = extras[i];
        const Extras &b = otherExtras[i];
        if (a.id != b.id || a.supOptions.size() != b.supOptions.size())
            return false;
        for (qsizetype k = 0; k < a.supOptions.size(); ++k)
            if (a.supOptions[k].arText != b.supOptions[k].arText)
                return false;
    }
    return true;
}

Product::Product() = default;
Product::Product(const Product &) = default;
Product::Product(Product &&) noexcept = default;
Product &Product::operator=(const Product &) = default;
Product &Product::operator=(Product &&) noexcept = default;
Product::~Product() = default;

bool PriceList::Entry::operator==(const PriceList::Entry &) const = default;
// Compares entries in order, so the same price lists inserted in a different order are unequal.
bool PriceList::operator==(const PriceList &) const = default;
