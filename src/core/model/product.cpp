#include "core/model/product.h"

#include "core/model/current_price_list.h"

using namespace JsonRead;

std::optional<double> PriceList::value(const QString &key) const
{
    for (const Entry &e : _entries)
        if (e.key == key)
            return e.amount;
    return std::nullopt;
}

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

PriceList readPrices(const Json &j)
{
    PriceList prices;
    if (const Json *map = optObject(j, "prices")) {
        for (auto it = map->begin(); it != map->end(); ++it) {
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
    if (it == j.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string &>().empty()))
        return extras;
    const Json *list = optArray(j, "extra");
    extras.reserve(qsizetype(list->size()));
    for (const Json &e : *list)
        extras.append(Extras::fromJson(e));
    return extras;
}

} // namespace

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

Product Product::fromJson(const Json &j)
{
    requireObject(j, "a product");
    Product p;
    p.id = optInt(j, "id");
    p.fatherId = anyValue(j, "father_id");
    p.arName = optString(j, "ar_name");
    p.enName = optString(j, "en_name");
    p.oPrice = requireNumber(j, "price");
    p.prices = readPrices(j);
    p.cost = anyValue(j, "cost");
    p.barcode = optString(j, "barcode");
    p.image = optString(j, "image");
    p.unitId = anyValue(j, "unit_id");
    p.unitName = optString(j, "unit_name");
    p.enUnitName = optString(j, "en_unit_name");
    p.extras = readExtras(j);
    p.typeId = optInt(j, "type_id");
    std::tie(p.enType, p.arType) = typeLabel(p.typeId);
    p.productType = optString(j, "product_type");
    p.taxType = optFlag(j, "tax_type");
    p.tax = optJsonNumber(j, "tax").value_or(JsonNumber());
    p.minTax = optJsonNumber(j, "tax_minimum_1");
    p.taxRate = optInt(j, "tax_rate");
    p.taxStatus = optInt(j, "tax_status");
    p.taxName = optString(j, "tax_name");
    p.taxNum = optInt(j, "tax_id");
    p.taxType2 = optFlag(j, "tax_type_2");
    p.tax2 = optJsonNumber(j, "tax_2").value_or(JsonNumber());
    p.minTax2 = optJsonNumber(j, "tax_minimum_2");
    p.taxRate2 = optInt(j, "tax_rate_2");
    p.taxName2 = optString(j, "tax_name_2");
    p.taxNum2 = optInt(j, "tax_id_2");
    p.availableCount = optInt(j, "available_count").value_or(0);
    p.sellingPrice = p.oPrice;
    p.calcTax = optNumber(j, "calc_tax").value_or(0.0);
    p.count = optNumber(j, "count").value_or(0.0);
    if (const auto rent = optString(j, "rent_type"))
        p.rentType = RentEx::toRent(*rent);
    p.rentPeriod = optInt(j, "rent_period");
    p.pinned = optFlag(j, "fixed").value_or(false);
    if (const Json *list = optArray(j, "categories")) {
        p.categories.reserve(qsizetype(list->size()));
        for (const Json &c : *list)
            p.categories.append(Category::fromJson(c));
    }
    return p;
}

Json Product::toJson() const
{
    Json j = JsonWrite::object(38);
    j["id"] = JsonWrite::value(id);
    j["father_id"] = fatherId;
    j["ar_name"] = JsonWrite::value(arName);
    j["en_name"] = JsonWrite::value(enName);
    j["price"] = oPrice;
    j["inv_price"] = price();
    j["prices"] = prices.toJson();
    j["cost"] = cost;
    j["barcode"] = JsonWrite::value(barcode);
    j["image"] = JsonWrite::value(image);
    j["unit_id"] = unitId;
    j["unit_name"] = JsonWrite::value(unitName);
    j["en_unit_name"] = JsonWrite::value(enUnitName);
    Json extraList = Json::array();
    for (const Extras &e : extras)
        extraList.push_back(e.toJson());
    j["extra"] = std::move(extraList);
    j["type_id"] = JsonWrite::value(typeId);
    j["product_type"] = JsonWrite::value(productType);
    j["tax_type"] = JsonWrite::value(taxType);
    j["tax"] = tax.toJson();
    j["tax_minimum_1"] = JsonWrite::value(minTax);
    j["tax_rate"] = JsonWrite::value(taxRate);
    j["tax_status"] = JsonWrite::value(taxStatus);
    j["tax_name"] = JsonWrite::value(taxName);
    j["tax_id"] = JsonWrite::value(taxNum);
    j["tax_type_2"] = JsonWrite::value(taxType2);
    j["tax_2"] = tax2.toJson();
    j["tax_minimum_2"] = JsonWrite::value(minTax2);
    j["tax_rate_2"] = JsonWrite::value(taxRate2);
    j["tax_name_2"] = JsonWrite::value(taxName2);
    j["tax_id_2"] = JsonWrite::value(taxNum2);
    j["available_count"] = availableCount;
    j["selling_price"] = JsonWrite::value(sellingPrice);
    j["calc_tax"] = JsonWrite::value(calcTax);
    j["count"] = count;
    j["rent_type"] = rentType ? Json(RentEx::name(*rentType).toStdString()) : Json(nullptr);
    j["rent_period"] = JsonWrite::value(rentPeriod);
    j["fixed"] = pinned;
    Json categoryList = Json::array();
    for (const Category &c : categories)
        categoryList.push_back(c.toJson());
    j["categories"] = std::move(categoryList);
    j["size"] = size ? size->toJson() : Json(nullptr);
    return j;
}

double Product::price(const std::optional<QString> &customerPrice) const
{
    if (customPrice)
        return *customPrice;
    const QString key = customerPrice ? *customerPrice : CurrentPriceList::key();
    if (const auto entry = prices.value(key))
        return *entry;
    return oPrice;
}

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
    for (const Extras &e : changes.extras ? *changes.extras : extras)
        p.extras.append(e.copyWith());
    return p;
}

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
