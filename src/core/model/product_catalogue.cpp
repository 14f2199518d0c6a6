#include "core/model/product_catalogue.h"

#include <simdjson.h>

#include <QStringEncoder>
#include <atomic>
#include <limits>
#include <cmath>
#include <cstring>

#include "core/model/json_reader.h"
#include "core/repository/product_cache_reader.h"
#include "core/utils/log.h"

namespace ondemand = simdjson::ondemand;

namespace {

constexpr const char *kWhat = "data format error: the stored products is not a valid JSON list";

// The value is not of the kind the record reader takes: the product is left out.
struct Unreadable
{
};

template <typename T>
T take(simdjson::simdjson_result<T> &&result)
{
    T value;
    if (std::move(result).get(value) != simdjson::SUCCESS)
        throw Unreadable{};
    return value;
}

std::optional<QString> textOf(ondemand::value &v)
{
    if (v.is_null())
        return std::nullopt;
    const std::string_view s = take(v.get_string());
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

std::optional<qint64> wholeOf(double d)
{
    // Inside qint64's range, or the cast is undefined.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18 || d != std::trunc(d))
        return std::nullopt;
    return qint64(d);
}

std::optional<qint64> wholeOf(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A parent id in the pass: never makes the product unreadable (the record
// keeps whatever was sent).
std::optional<qint64> parentOf(ondemand::value &v)
{
    ondemand::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS)
        return std::nullopt;
    if (type == ondemand::json_type::string) {
        std::string_view s;
        if (v.get_string().get(s) != simdjson::SUCCESS)
            return std::nullopt;
        return wholeOf(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    if (type != ondemand::json_type::number)
        return std::nullopt;
    ondemand::number_type kind;
    if (v.get_number_type().get(kind) != simdjson::SUCCESS)
        return std::nullopt;
    if (kind == ondemand::number_type::signed_integer) {
        int64_t i = 0;
        return v.get_int64().get(i) == simdjson::SUCCESS ? std::optional<qint64>(qint64(i)) : std::nullopt;
    }
    double d = 0;
    if (kind == ondemand::number_type::floating_point_number && v.get_double().get(d) == simdjson::SUCCESS)
        return wholeOf(d);
    return std::nullopt; // beyond qint64
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The end of the object that ends before `next` (the start of the next
// element or the list's closing bracket): back over blanks and the comma.
qint64 endBefore(const char *text, qint64 next)
{
    qint64 p = next - 1;
    while (p > 0 && isSpace(text[p]))
        --p;
    if (text[p] == ',')
        --p;
    while (p > 0 && isSpace(text[p]))
        --p;
    return p + 1;
}

} // namespace

ProductCatalogue::ProductCatalogue() : _revision(nextRevision()) {}
ProductCatalogue::ProductCatalogue(std::shared_ptr<const RecordSource> source)
    : _source(std::move(source)), _revision(nextRevision())
{
}
ProductCatalogue::~ProductCatalogue() = default;

ProductCatalogue::ProductCatalogue(const QList<Product> &products) : ProductCatalogue()
{
    append(products);
}

std::optional<qint64> ProductCatalogue::parentIdOf(const Json &fatherId)
{
    if (fatherId.is_number_integer()) {
        if (fatherId.is_number_unsigned() && fatherId.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return fatherId.get<qint64>();
    }
    if (fatherId.is_number_float())
        return wholeOf(fatherId.get<double>());
    if (fatherId.is_string())
        return wholeOf(QString::fromStdString(fatherId.get<std::string>()));
    return std::nullopt;
}
ProductCatalogue::ProductCatalogue(ProductCatalogue &&) noexcept = default;
ProductCatalogue &ProductCatalogue::operator=(ProductCatalogue &&) noexcept = default;

ProductCatalogue ProductCatalogue::read(const QString &storedText)
{
    // Encoded straight into a padded buffer: no second copy of a 60 MB text.
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray utf8(encoder.requiredSpace(storedText.size()) + qsizetype(simdjson::SIMDJSON_PADDING),
                    Qt::Uninitialized);
    char *end = encoder.appendToBuffer(utf8.data(), storedText);
    const qint64 length = end - utf8.constData();
    std::memset(end, 0, simdjson::SIMDJSON_PADDING);
    return readPadded(std::move(utf8), length);
}

ProductCatalogue ProductCatalogue::read(const QByteArray &utf8)
{
    QByteArray padded(utf8.size() + qsizetype(simdjson::SIMDJSON_PADDING), '\0');
    std::memcpy(padded.data(), utf8.constData(), size_t(utf8.size()));
    return readPadded(std::move(padded), utf8.size());
}

ProductCatalogue ProductCatalogue::readPadded(QByteArray padded, qint64 length)
{
    ProductCatalogue c;
    c._text = std::move(padded);
    const char *text = c._text.constData();

    ondemand::parser parser;
    ondemand::document doc;
    if (parser.iterate(text, size_t(length), size_t(length) + simdjson::SIMDJSON_PADDING).get(doc)
        != simdjson::SUCCESS)
        throw DataFormatError(kWhat);
    ondemand::array list;
    if (doc.get_array().get(list) != simdjson::SUCCESS)
        throw DataFormatError(kWhat);

    std::vector<qint64> starts; // of every element, kept or not: ends are found from them
    // Room for the products a text of this length can hold, guessed from
    // the smallest usual record; growing 100,000 entries step by step
    // costs more than the pass itself.
    const qsizetype expected = qsizetype(length / 256) + 16;
    starts.reserve(size_t(expected));
    c._entries.reserve(size_t(expected));
    c._barcodes.reserve(expected);
    c._searchKeys.reserve(expected);
    qint64 closing = -1;
    for (auto item : list) {
        ondemand::value element;
        if (std::move(item).get(element) != simdjson::SUCCESS)
            throw DataFormatError(kWhat);
        const char *at = nullptr;
        if (element.current_location().get(at) != simdjson::SUCCESS)
            throw DataFormatError(kWhat);
        starts.push_back(at - text);
        ondemand::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS) {
            starts.back() = -starts.back() - 1; // not a product
            continue;
        }
        Entry entry;
        entry.begin = starts.back();
        ProductSearch::Key key;
        std::optional<QString> barcode;
        bool hasPrice = false;
        bool readable = true;
        quint8 seen = 0; // a repeated key keeps its first value, as the record reader does
        try {
            for (auto member : object) {
                ondemand::field field = take(std::move(member));
                const ondemand::raw_json_string name = field.key();
                ondemand::value v = field.value();
                const auto once = [&seen](int bit) {
                    if (seen & (1 << bit))
                        return false;
                    seen |= quint8(1 << bit);
                    return true;
                };
                switch (name.raw()[0]) {
                case 'i':
                    if (name.unsafe_is_equal("id") && once(0) && !v.is_null())
                        entry.id = take(v.get_int64());
                    break;
                case 'b':
                    if (name.unsafe_is_equal("barcode") && once(1))
                        barcode = textOf(v);
                    break;
                case 'f':
                    if (name.unsafe_is_equal("fixed") && once(2) && !v.is_null()) {
                        if (take(v.type()) == ondemand::json_type::boolean)
                            entry.pinned = take(v.get_bool());
                        else
                            entry.pinned = take(v.get_int64()) == 1;
                    } else if (name.unsafe_is_equal("father_id") && once(6)) {
                        entry.parent = parentOf(v);
                    }
                    break;
                case 'a':
                    if (name.unsafe_is_equal("ar_name") && once(3))
                        key.arName = textOf(v).value_or(QString()).toLower();
                    break;
                case 'e':
                    if (name.unsafe_is_equal("en_name") && once(4))
                        key.enName = textOf(v).value_or(QString()).toLower();
                    break;
                case 'p':
                    if (name.unsafe_is_equal("price") && once(5) && !v.is_null()) {
                        entry.price = take(v.get_double());
                        hasPrice = true;
                    }
                    break;
                default: break;
                }
            }
        } catch (const Unreadable &) {
            readable = false;
        }
        if (!readable || !hasPrice) {
            starts.back() = -starts.back() - 1;
            continue;
        }
        const qsizetype position = qsizetype(c._entries.size());
        if (barcode) {
            if (!barcode->isEmpty())
                c._barcodes.insert(*barcode, position);
            key.barcode = QString(*barcode).toLower(); // digits: the same text, shared
            entry.barcode = barcode->isNull() ? QStringLiteral("") : std::move(*barcode);
        }
        c._entries.push_back(entry);
        c._searchKeys.append(std::move(key));
    }
    {
        // The list's closing bracket: the last element ends before it.
        qint64 p = length - 1;
        while (p > 0 && isSpace(text[p]))
            --p;
        if (p < 0 || text[p] != ']')
            throw DataFormatError(kWhat);
        closing = p;
    }
    // Each kept element ends before the next element starts.
    size_t kept = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        if (starts[k] < 0) {
            ++c._skipped;
            continue;
        }
        const qint64 next = k + 1 < starts.size() ? (starts[k + 1] < 0 ? -starts[k + 1] - 1 : starts[k + 1]) : closing;
        Entry &entry = c._entries[kept++];
        entry.length = endBefore(text, next) - entry.begin;
    }
    if (c._skipped > 0)
        qCWarning(lcStore) << "the stored catalogue has" << c._skipped << "unreadable products; they are left out";
    c._records.resize(c._entries.size());
    return c;
}

const Product &ProductCatalogue::at(qsizetype i) const
{
    std::unique_ptr<Product> &record = _records[size_t(i)];
    if (!record) {
        const Entry &e = _entries[size_t(i)];
        std::optional<Product> built;
        if (e.row < 0) {
            built = ProductCacheReader::readOne(_text.constData() + e.begin, size_t(e.length));
            if (!built)
                built = fallbackRecord(i, _text.constData() + e.begin, e.length);
        } else {
            std::optional<QByteArray> fetched = _source ? _source->record(e.row) : std::nullopt;
            if (fetched) {
                // The reader looks past the end of the text by up to its padding.
                const qsizetype length = fetched->size();
                fetched->append(QByteArray(qsizetype(simdjson::SIMDJSON_PADDING), '\0'));
                built = ProductCacheReader::readOne(fetched->constData(), size_t(length));
                if (!built)
                    built = fallbackRecord(i, fetched->constData(), length);
            } else {
                built = fallbackRecord(i, nullptr, 0);
            }
        }
        record = std::make_unique<Product>(std::move(*built));
        record->pinned = e.pinned; // pinned here since the text was stored
    }
    return *record;
}

Product ProductCatalogue::fallbackRecord(qsizetype i, const char *text, qint64 length) const
{
    qCWarning(lcStore) << "the stored product at" << i << "cannot be read whole; kept with its names and price";
    const Entry &e = _entries[size_t(i)];
    Product p;
    p.id = e.id;
    p.pinned = e.pinned;
    p.oPrice = e.price;
    p.sellingPrice = e.price;
    p.calcTax = 0.0;
    p.prices.insert(QStringLiteral("price"), e.price);
    const Json j = text ? Json::parse(text, text + length, nullptr, false) : Json();
    if (!j.is_object()) {
        // No record to take the names from: the search texts are all there is.
        const ProductSearch::Key &key = _searchKeys[i];
        p.arName = key.arName;
        p.enName = key.enName;
        p.barcode = barcodeAt(i);
        return p;
    }
    // The pass checked these three; the rest of the record is what failed.
    const auto field = [&j](const char *name) -> std::optional<QString> {
        if (!j.contains(name) || !j[name].is_string())
            return std::nullopt;
        return QString::fromStdString(j[name].get<std::string>());
    };
    p.arName = field("ar_name");
    p.enName = field("en_name");
    p.barcode = field("barcode");
    return p;
}

const Product *ProductCatalogue::findByBarcode(const QString &barcode) const
{
    const qsizetype i = indexOfBarcode(barcode);
    return i < 0 ? nullptr : &at(i);
}

qsizetype ProductCatalogue::builtCount() const
{
    qsizetype n = 0;
    for (const auto &r : _records)
        n += r ? 1 : 0;
    return n;
}

qsizetype ProductCatalogue::indexOfId(qint64 id) const
{
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].id == id)
            return qsizetype(i);
    return -1;
}

std::optional<QString> ProductCatalogue::barcodeAt(qsizetype i) const
{
    const QString &barcode = _entries[size_t(i)].barcode;
    return barcode.isNull() ? std::nullopt : std::optional<QString>(barcode);
}

QByteArray ProductCatalogue::recordText(qsizetype i) const
{
    const Entry &e = _entries[size_t(i)];
    if (e.row < 0 && !_records[size_t(i)])
        return _text.mid(e.begin, e.length);
    return QByteArray::fromStdString(at(i).toJson().dump());
}

void ProductCatalogue::reserve(qsizetype n)
{
    _entries.reserve(size_t(n));
    _records.reserve(size_t(n));
    _barcodes.reserve(n);
    _searchKeys.reserve(n);
}

void ProductCatalogue::appendRow(qint64 row, std::optional<qint64> id, bool pinned, double price,
                                 std::optional<qint64> parent, const QString &barcode, ProductSearch::Key key)
{
    Entry entry;
    entry.row = row;
    entry.id = id;
    entry.pinned = pinned;
    entry.price = price;
    entry.parent = parent;
    entry.barcode = barcode;
    push(std::move(entry), nullptr, std::move(key));
}

void ProductCatalogue::push(Entry entry, std::unique_ptr<Product> record, ProductSearch::Key key)
{
    if (!entry.barcode.isEmpty())
        _barcodes.insert(entry.barcode, size()); // the last product of a barcode wins
    _entries.push_back(std::move(entry));
    _records.push_back(std::move(record));
    _searchKeys.append(std::move(key));
    _revision = nextRevision();
}

void ProductCatalogue::append(const Product &product)
{
    Entry entry;
    entry.id = product.id;
    entry.pinned = product.pinned;
    entry.price = product.oPrice;
    entry.parent = parentIdOf(product.fatherId);
    if (product.barcode)
        entry.barcode = product.barcode->isNull() ? QStringLiteral("") : *product.barcode;
    push(std::move(entry), std::make_unique<Product>(product), ProductSearch::Key::of(product));
}

void ProductCatalogue::append(const QList<Product> &products)
{
    // Not the barcode index: reserving it page by page would rehash it for every page.
    _entries.reserve(_entries.size() + size_t(products.size()));
    _records.reserve(_records.size() + size_t(products.size()));
    _searchKeys.reserve(_searchKeys.size() + products.size());
    for (const Product &p : products)
        append(p);
}

void ProductCatalogue::setPinned(qsizetype i, bool pinned)
{
    _entries[size_t(i)].pinned = pinned;
    if (const std::unique_ptr<Product> &record = _records[size_t(i)])
        record->pinned = pinned;
}

void ProductCatalogue::clear()
{
    *this = ProductCatalogue();
}

QList<Product> ProductCatalogue::toList() const
{
    QList<Product> all;
    all.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        all.append(at(i));
    return all;
}
