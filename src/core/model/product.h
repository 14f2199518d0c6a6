#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "core/enums/rent.h"
#include "core/model/category.h"
#include "core/model/extras.h"
#include "core/model/json_number.h"
#include "core/model/tailoring/size.h"

// A product's price lists: price-list key -> amount, in the order received.
class PriceList
{
public:
    struct Entry
    {
        QString key;
        double amount = 0;
        bool operator==(const Entry &) const;
    };

    // The key of the base price list, the one a customer without a list of
    // its own is priced from ("custom_price" "price").
    static QString baseKey() { return QStringLiteral("price"); }

    std::optional<double> value(const QString &key) const;
    // Adds the entry, or replaces the amount of an entry with that key.
    void insert(const QString &key, double amount);
    bool isEmpty() const { return _entries.isEmpty(); }
    qsizetype size() const { return _entries.size(); }
    const QList<Entry> &entries() const { return _entries; }
    bool operator==(const PriceList &) const;

    Json toJson() const;

private:
    QList<Entry> _entries;
};

// What Product::copyWith changes; everything left empty is copied.
struct ProductChanges
{
    std::optional<double> count;
    std::optional<double> customPrice;
    std::optional<QList<Extras>> extras;
    std::optional<double> oPrice;
};

// A catalogue item, and, as a copy of one, a cart line (which also carries
// its quantity, an optional typed price, the options chosen and, for
// made-to-measure goods, the measurement set). The products cache, sales,
// suspended carts, orders and the customer display all carry products in
// this JSON form.
struct Product
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Product();
    Product(const Product &);
    Product(Product &&) noexcept;
    Product &operator=(const Product &);
    Product &operator=(Product &&) noexcept;
    ~Product();

    // Product types the sales engine treats specially.
    static constexpr qint64 soldByAmountType = 12;
    static constexpr qint64 madeToMeasureType = 14;

    std::optional<qint64> id;
    Json fatherId; // kept as received
    std::optional<QString> arName;
    std::optional<QString> enName;
    double oPrice = 0; // base price, "price"
    // Unit price typed in for one cart line; never read or written.
    std::optional<double> customPrice;
    PriceList prices;
    Json cost; // kept as received
    std::optional<QString> barcode;
    std::optional<QString> image;
    Json unitId; // kept as received
    std::optional<QString> unitName;
    std::optional<QString> enUnitName;
    QList<Extras> extras;
    QString arType = typeLabel(std::nullopt).second;
    QString enType = typeLabel(std::nullopt).first;
    std::optional<qint64> typeId;
    std::optional<QString> productType;
    std::optional<bool> taxType; // first tax included in the price
    JsonNumber tax;              // first tax for one unit (checkout fills it)
    std::optional<JsonNumber> minTax;
    std::optional<qint64> taxRate;
    std::optional<qint64> taxStatus;
    std::optional<QString> taxName;
    std::optional<qint64> taxNum; // "tax_id": a sale groups its tax totals by it
    std::optional<bool> taxType2;
    JsonNumber tax2;
    std::optional<JsonNumber> minTax2;
    std::optional<qint64> taxRate2;
    std::optional<QString> taxName2;
    std::optional<qint64> taxNum2;
    qint64 availableCount = 0;
    std::optional<double> sellingPrice; // read from "price"; checkout sets the net price
    std::optional<double> calcTax;
    double count = 0;
    std::optional<Rent> rentType;
    std::optional<qint64> rentPeriod;
    bool pinned = false; // "fixed"
    QList<Category> categories;
    // The measurement set of a made-to-measure cart line; written, never read back.
    std::optional<Size> size;
    // A stored record that could not be read whole: only its names, barcode
    // and price are known, the rest (its taxes among them) is missing. It
    // may be shown, never sold nor written back. Never read or written.
    bool partlyRead = false;

    static Product fromJson(const Json &j);
    // Throws DataFormatError when a price, price list, tax amount or count is
    // beyond what a till takes, or a tax rate is outside 0..100
    // (input_bounds.h): such a record is malformed, never priced.
    void requireBounds() const;
    // A line of a sale record: as fromJson, with the unit price it was sold
    // at ("inv_price") and its selling price kept, so the record prints and
    // posts again as it was made.
    static Product soldLineFromJson(const Json &j);
    // "inv_price" is the unit price at the given price list (a cart line: its
    // customer's); without one, at the base list.
    Json toJson(const QString &priceList) const;
    Json toJson() const { return toJson(PriceList::baseKey()); }
    // Cart lines as a record carries them, priced at their customer's list.
    static Json linesToJson(const QList<Product> &lines, const QString &priceList);

    // Unit price: the line's custom price, else the entry of the given price
    // list (a customer's "custom_price"), else the base price.
    double price(const QString &priceList) const;

    Product copyWith(const ProductChanges &changes = {}) const;

    // Same cart line: same id, same measurement set and the same chosen options.
    bool operator==(const Product &other) const;
    // Same option groups (by id, option count and each option's Arabic text).
    bool equalsByValue(const QList<Extras> &otherExtras) const;

    // The id of the measurement set (null when there is none).
    Json sizeId() const;

    // English and Arabic labels of a product type ("Unknown Type" for others).
    static std::pair<QString, QString> typeLabel(std::optional<qint64> typeId);
};

inline size_t qHash(const Product &p, size_t seed = 0)
{
    return ::qHash(p.id.value_or(-1), seed);
}
