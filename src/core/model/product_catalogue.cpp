/*
 * Keeps a large product list as small entries (id, parent, price, flags) beside lower-cased search
 * texts and a barcode hash table, and builds a full product when it is first asked for. Products
 * come from a pass over a stored JSON text, from rows whose records a source fetches later, or
 * ready made; each way ends in push, which indexes the barcode. Entries, records and search keys
 * share one position, so the key has to be appended before push runs. A record that cannot be
 * built whole is replaced by a partly read one.
 */
#include "core/model/safe_json.h"
#include "core/model/product_catalogue.h"

#include <simdjson.h>

#include <QStringEncoder>
#include <atomic>
#include <limits>
#include <cmath>
#include <cstring>

#include "base/future_anchor.h"
#include "core/model/json_reader.h"
#include "core/model/product_record_reader.h"
#include "core/pricing/input_bounds.h"
#include "core/model/simdjson_take.h"
#include "base/log.h"

namespace ondemand = simdjson::ondemand;

namespace {

// Thrown when the text as a whole is no list; a single bad product is left out and counted
// instead.
constexpr const char *kWhat = "data format error: the stored products is not a valid JSON list";

// Null gives no text, which differs from an empty string: a barcode of "" still sets HasBarcode.
// The characters are copied because the view points into the parser's own buffer.
std::optional<QString> textOf(ondemand::value &v)
{
    if (v.is_null())
        return std::nullopt;
    const std::string_view s = take(v.get_string());
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// One counter serves all catalogues and is atomic, so two catalogues filled on different threads
// never draw the same number.
quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// A number with a fraction is no id: 12.0 gives 12, 12.5 gives nothing.
std::optional<qint64> wholeOf(double d)
{
    // Inside qint64's range, or the cast is undefined.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18 || d != std::trunc(d))
        return std::nullopt;
    return qint64(d);
}

// Blanks around the digits are allowed: " 42 " gives 42, while "4a" and an empty text give
// nothing.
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
    // Errors are tested here rather than passed to take, whose NotTaken would make the pass drop
    // the product. The accepted kinds match those of parentIdOf, so a product gets the same parent
    // whether it was read from text or appended.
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
    // In "[{} , {}]" the second object starts at 6: p goes from 5 over the blank to the comma at
    // 4, over the blank at 3 to the brace at 2, and 3 is returned, one past the first object.
    // Without a comma, as before the closing bracket, only blanks are skipped.
    qint64 p = next - 1;
    while (p > 0 && isSpace(text[p]))
        --p;
    if (text[p] == ',')
        --p;
    while (p > 0 && isSpace(text[p]))
        --p;
    return p + 1;
}

// The bits of a barcode's hash that its slot's place in the index does not
// already say (the index never has 2^56 slots).
quint8 barcodeTag(size_t hash) { return quint8(hash >> (sizeof(size_t) * 8 - 8)); }

} // namespace

// Even an empty catalogue draws its own revision.
ProductCatalogue::ProductCatalogue() : _revision(nextRevision()) {}
// The source is shared and kept for the catalogue's life, since at and recordText fetch records
// from it long after the rows were appended.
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
    // An unsigned number counts as an integer too, so one above qint64's maximum is refused first;
    // the conversion would otherwise turn it into a wrong, negative id.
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
// Products are held through pointers, so a reference given out by at still points to its product
// after the catalogue is moved.
ProductCatalogue::ProductCatalogue(ProductCatalogue &&) noexcept = default;
ProductCatalogue &ProductCatalogue::operator=(ProductCatalogue &&) noexcept = default;

// One empty list that lives until the program ends, so a reference to it does not dangle.
const ProductSearch::KeyList &ProductCatalogue::noKeys()
{
    static const ProductSearch::KeyList none;
    return none;
}

// Never null: a catalogue without keys gives an empty list. While the caller holds the snapshot,
// ownKeys copies the list before changing it, so what the caller reads stays as it was.
std::shared_ptr<const ProductSearch::KeyList> ProductCatalogue::searchSnapshot() const
{
    if (!_searchKeys)
        return std::make_shared<const ProductSearch::KeyList>();
    return _searchKeys;
}

// Every change of the search keys goes through here. A list shared with a snapshot is copied first
// and the snapshot keeps the old one; an unshared list is changed in place, without that cost.
ProductSearch::KeyList &ProductCatalogue::ownKeys()
{
    // Only this thread hands out shares, so a count of one stays one.
    if (!_searchKeys)
        _searchKeys = std::make_shared<ProductSearch::KeyList>();
    else if (_searchKeys.use_count() > 1)
        _searchKeys = std::make_shared<ProductSearch::KeyList>(_searchKeys->copy());
    return *_searchKeys;
}

ProductCatalogue ProductCatalogue::read(const QString &storedText)
{
    // Encoded straight into a padded buffer: no second copy of a 60 MB text.
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound, so the buffer is usually longer than the text. The true
    // length is measured after encoding, and the padding is zeroed right behind the text, not at
    // the buffer's end.
    QByteArray utf8(encoder.requiredSpace(storedText.size()) + qsizetype(simdjson::SIMDJSON_PADDING),
                    Qt::Uninitialized);
    char *end = encoder.appendToBuffer(utf8.data(), storedText);
    const qint64 length = end - utf8.constData();
    std::memset(end, 0, simdjson::SIMDJSON_PADDING);
    return readPadded(std::move(utf8), length);
}

ProductCatalogue ProductCatalogue::read(const QByteArray &utf8)
{
    // Filled with zeros up front, so the padding behind the copied text needs no further step.
    QByteArray padded(utf8.size() + qsizetype(simdjson::SIMDJSON_PADDING), '\0');
    std::memcpy(padded.data(), utf8.constData(), size_t(utf8.size()));
    return readPadded(std::move(padded), utf8.size());
}

ProductCatalogue ProductCatalogue::readPadded(QByteArray padded, qint64 length)
{
    // The catalogue takes the buffer before any pointer into it is made. The ranges are stored as
    // offsets into this text, which at and recordText read later, so it must stay unchanged.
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

    // For a text of 2,560,000 bytes the guess below is 10,000 + 16 entries. A wrong guess costs
    // only memory or some regrowth.
    std::vector<qint64> starts; // of every element, kept or not: ends are found from them
    // Room for the products a text of this length can hold, guessed from
    // the smallest usual record; growing 100,000 entries step by step
    // costs more than the pass itself.
    const qsizetype expected = qsizetype(length / 256) + 16;
    starts.reserve(size_t(expected));
    c.reserve(expected);
    c._ranges.reserve(size_t(expected));
    qint64 closing = -1;
    for (auto item : list) {
        ondemand::value element;
        if (std::move(item).get(element) != simdjson::SUCCESS)
            throw DataFormatError(kWhat);
        // The position is taken before the element is opened, because reading moves the parser
        // forward and it does not go back.
        const char *at = nullptr;
        if (element.current_location().get(at) != simdjson::SUCCESS)
            throw DataFormatError(kWhat);
        starts.push_back(at - text);
        ondemand::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS) {
            // A dropped element keeps its start in a negative form, as it still marks where the
            // one before it ends: 11 becomes -12, and -(-12) - 1 gives 11 again. The extra 1 would
            // make even offset 0 negative.
            starts.back() = -starts.back() - 1; // not a product
            continue;
        }
        Entry entry;
        std::optional<qint64> id;
        std::optional<qint64> parent;
        bool pinned = false;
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
                // Marks a key as seen and tells whether this was its first time. It runs before
                // the null test, so a null uses up the key as well: "id": null followed by "id": 5
                // leaves the product without an id. Bits 0 to 6 are taken, and quint8 has room for
                // one more.
                const auto once = [&seen](int bit) {
                    if (seen & (1 << bit))
                        return false;
                    seen |= quint8(1 << bit);
                    return true;
                };
                // The first letter rules out most keys before any full comparison; an empty key
                // meets its closing quote here and falls to default.
                switch (name.raw()[0]) {
                case 'i':
                    if (name.unsafe_is_equal("id") && once(0) && !v.is_null())
                        id = take(v.get_int64());
                    break;
                case 'b':
                    if (name.unsafe_is_equal("barcode") && once(1))
                        barcode = textOf(v);
                    break;
                case 'f':
                    if (name.unsafe_is_equal("fixed") && once(2) && !v.is_null()) {
                        // Accepts true and false or a whole number, of which only 1 pins; any
                        // other kind leaves the product out.
                        if (take(v.type()) == ondemand::json_type::boolean)
                            pinned = take(v.get_bool());
                        else
                            pinned = take(v.get_int64()) == 1;
                    } else if (name.unsafe_is_equal("father_id") && once(6)) {
                        parent = parentOf(v);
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
                        if (!InputBounds::amount(entry.price))
                            throw NotTaken{}; // the record reader refuses it too
                        hasPrice = true;
                    }
                    break;
                default: break;
                }
            }
        } catch (const NotTaken &) { // a value not of the kind the record reader takes: the product is left out
            readable = false;
        }
        // A price is required, and a null one counts as missing. A product without an id, parent,
        // name or barcode is still kept.
        if (!readable || !hasPrice) {
            starts.back() = -starts.back() - 1;
            continue;
        }
        // The flags tell a real 0 from a missing value, so the entry can hold plain numbers.
        entry.id = id.value_or(0);
        entry.parent = parent.value_or(0);
        entry.flags = quint8((id ? HasId : 0) | (parent ? HasParent : 0) | (pinned ? Pinned : 0));
        std::optional<QString> cased;
        // The search key holds the barcode in lower case. Only when that changed it is the
        // original kept apart: "Ab1" is stored beside its key "ab1", while "12345" needs no second
        // copy.
        if (barcode) {
            entry.flags |= HasBarcode;
            key.barcode = barcode->toLower();
            if (key.barcode != *barcode)
                cased = std::move(*barcode);
        }
        // The key goes in before push, which reads the barcode back from it to index it. The range
        // gets length 0 for now, as the end is known only once the next element's start is.
        c.ownKeys().append(key);
        c._ranges.emplace_back(starts.back(), 0);
        c.push(entry, nullptr, std::move(cased));
    }
    {
        // The list's closing bracket: the last element ends before it.
        qint64 p = length - 1;
        // Only blanks may follow the closing bracket; any other last character rejects the whole
        // text.
        while (p > 0 && isSpace(text[p]))
            --p;
        if (p < 0 || text[p] != ']')
            throw DataFormatError(kWhat);
        closing = p;
    }
    // Each kept element ends before the next element starts.
    size_t kept = 0;
    // starts covers every element and _ranges only the kept ones, so kept advances on its own.
    // With starts 1, -12 and 21, the first product ends before 11, the second element is counted
    // as skipped, and the third ends before the closing bracket.
    for (size_t k = 0; k < starts.size(); ++k) {
        if (starts[k] < 0) {
            ++c._skipped;
            continue;
        }
        const qint64 next = k + 1 < starts.size() ? (starts[k + 1] < 0 ? -starts[k + 1] - 1 : starts[k + 1]) : closing;
        auto &[begin, length] = c._ranges[kept++];
        length = endBefore(text, next) - begin;
    }
    if (c._skipped > 0)
        qCWarning(lcStore) << "the stored catalogue has" << c._skipped << "unreadable products; they are left out";
    return c;
}

const Product &ProductCatalogue::at(qsizetype i) const
{
    // Although the method is const, the first call for a position builds the product and stores
    // it; later calls return the same object. No lock is taken, so calls on one catalogue must not
    // overlap. Growing the list moves the pointers, not the products, so references stay valid
    // while the catalogue lives and is not assigned to.
    std::unique_ptr<Product> &record = _records[size_t(i)];
    if (!record) {
        const Entry &e = _entries[size_t(i)];
        std::optional<Product> built;
        // A negative row means the record lies in _text at its range; otherwise the row is what
        // the source is asked for.
        if (e.row < 0) {
            // Only products read from a text come here unbuilt.
            const auto [begin, length] = _ranges[size_t(i)];
            built = ProductRecordReader::readOne(_text.constData() + begin, size_t(length));
            if (!built)
                built = fallbackRecord(i, _text.constData() + begin, length);
        } else {
            // No source and a record the source does not return end alike, in a fallback without
            // text.
            std::optional<QByteArray> fetched = _source ? _source->record(e.row) : std::nullopt;
            if (fetched) {
                // The reader looks past the end of the text by up to its padding.
                const qsizetype length = fetched->size();
                fetched->append(QByteArray(qsizetype(simdjson::SIMDJSON_PADDING), '\0'));
                built = ProductRecordReader::readOne(fetched->constData(), size_t(length));
                if (!built)
                    built = fallbackRecord(i, fetched->constData(), length);
            } else {
                built = fallbackRecord(i, nullptr, 0);
            }
        }
        record = std::make_unique<Product>(std::move(*built));
        record->pinned = e.flags & Pinned; // pinned here since the text was stored
    }
    return *record;
}

Product ProductCatalogue::fallbackRecord(qsizetype i, const char *text, qint64 length) const
{
    qCWarning(lcStore) << "the stored product at" << i << "cannot be read whole; shown by its names and price, never sold";
    const Entry &e = _entries[size_t(i)];
    // Id, pin and price come from the entry, so they agree with what the catalogue shows unbuilt.
    // partlyRead is what makes findByBarcode pass over the product and recordText keep the stored
    // bytes.
    Product p;
    p.partlyRead = true;
    p.id = idAt(i);
    p.pinned = e.flags & Pinned;
    p.oPrice = e.price;
    p.sellingPrice = e.price;
    p.calcTax = 0.0;
    p.prices.insert(QStringLiteral("price"), e.price);
    const Json j = text ? SafeJson::parse(text, text + length) : Json();
    // A null text lands here as well. The search texts are lower-cased, so the names show in lower
    // case, while barcodeAt still gives the barcode as it was stored.
    if (!j.is_object()) {
        // No record to take the names from: the search texts are all there is.
        const ProductSearch::KeyView key = (*_searchKeys)[i];
        p.arName = key.arName.toString();
        p.enName = key.enName.toString();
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

// The pointer belongs to the catalogue. A hit builds the product if it was not built yet.
const Product *ProductCatalogue::findByBarcode(const QString &barcode) const
{
    const qsizetype i = indexOfBarcode(barcode);
    if (i < 0)
        return nullptr;
    // A scan of a product missing part of its record finds nothing, as if
    // it had been left out when read.
    const Product &found = at(i);
    return found.partlyRead ? nullptr : &found;
}

// Counts finished products, whether built by at or appended ready made, by walking the whole list.
qsizetype ProductCatalogue::builtCount() const
{
    qsizetype n = 0;
    for (const auto &r : _records)
        n += r ? 1 : 0;
    return n;
}

qsizetype ProductCatalogue::indexOfId(qint64 id) const
{
    // A linear walk in which the first match wins. The HasId test keeps a product without an id,
    // stored as 0, from answering a search for id 0.
    for (size_t i = 0; i < _entries.size(); ++i)
        if ((_entries[i].flags & HasId) && _entries[i].id == id)
            return qsizetype(i);
    return -1;
}

QStringView ProductCatalogue::scannedAt(qsizetype i) const
{
    // The barcode in its original case. The flag is set only together with an entry in
    // _casedBarcodes, so the lookup finds one. The view points into the catalogue's own storage
    // and must not be kept across a change.
    if (_entries[size_t(i)].flags & CasedBarcode)
        return *_casedBarcodes.constFind(i);
    return (*_searchKeys)[i].barcode;
}

std::optional<QString> ProductCatalogue::barcodeAt(qsizetype i) const
{
    if (!(_entries[size_t(i)].flags & HasBarcode))
        return std::nullopt;
    return scannedAt(i).toString();
}

qsizetype ProductCatalogue::indexOfBarcode(QStringView barcode) const
{
    if (barcode.isEmpty() || _slots.empty())
        return -1;
    // The table's size is a power of two, so the mask both picks the first slot and wraps the walk
    // around. A slot holds the position plus 1 (product 0 is stored as 1) and 0 means free. At
    // least half of the slots stay free, so the walk ends.
    const size_t mask = _slots.size() - 1;
    const size_t hash = qHash(barcode);
    const quint8 tag = barcodeTag(hash);
    for (size_t k = hash & mask;; k = (k + 1) & mask) {
        const quint32 slot = _slots[k];
        if (slot == 0)
            return -1;
        // The one-byte tag is compared first, so the barcode text is fetched for few slots other
        // than the right one.
        if (_tags[k] == tag && scannedAt(qsizetype(slot - 1)) == barcode)
            return qsizetype(slot - 1);
    }
}

void ProductCatalogue::indexBarcode(qsizetype i)
{
    const QStringView barcode = scannedAt(i);
    if (barcode.isEmpty())
        return;
    // Keeps the table at most half full: 16 slots take 8 barcodes, and the ninth, with 9 * 2 > 16,
    // makes it grow. This must come before the mask is computed, since growing changes the size.
    if (size_t(_indexed + 1) * 2 > _slots.size())
        growIndex(size());
    const size_t mask = _slots.size() - 1;
    const size_t hash = qHash(barcode);
    const quint8 tag = barcodeTag(hash);
    for (size_t k = hash & mask;; k = (k + 1) & mask) {
        quint32 &slot = _slots[k];
        if (slot == 0) {
            slot = quint32(i + 1);
            _tags[k] = tag;
            // Counts distinct barcodes; a repeated one takes over its slot below and adds nothing.
            ++_indexed;
            return;
        }
        if (_tags[k] == tag && scannedAt(qsizetype(slot - 1)) == barcode) {
            slot = quint32(i + 1); // the last product of a barcode wins
            return;
        }
    }
}

void ProductCatalogue::growIndex(qsizetype products)
{
    // For 100 products the size doubles from 16 to 256, the first power of two not below 200. If
    // that is no larger than the present table, the present size is doubled, so each call really
    // grows it.
    size_t capacity = 16;
    while (capacity < size_t(products) * 2)
        capacity *= 2;
    if (capacity <= _slots.size())
        capacity = _slots.size() * 2;
    std::vector<quint32, ZeroedAllocator<quint32>> old(capacity); // zero
    // After the swap _slots is the new, zeroed table and old holds the previous slots, which are
    // placed again below.
    old.swap(_slots);
    _tags = std::vector<quint8, ZeroedAllocator<quint8>>(capacity);
    const size_t mask = _slots.size() - 1;
    for (const quint32 slot : old) {
        if (slot == 0)
            continue;
        // The full hash is not stored, so it is computed again from the barcode. Barcodes in the
        // old table are all different, so the first free slot will do without comparing.
        const size_t hash = qHash(scannedAt(qsizetype(slot - 1)));
        size_t k = hash & mask;
        while (_slots[k] != 0)
            k = (k + 1) & mask;
        _slots[k] = slot;
        _tags[k] = barcodeTag(hash);
    }
}

QByteArray ProductCatalogue::recordText(qsizetype i) const
{
    const Entry &e = _entries[size_t(i)];
    // An unbuilt product from the text gives back its stored bytes without being parsed. One that
    // was built is written out from the product instead.
    const bool fromText = e.row < 0 && size_t(i) < _ranges.size();
    if (fromText && !_records[size_t(i)])
        return _text.mid(_ranges[size_t(i)].first, _ranges[size_t(i)].second);
    if (!at(i).partlyRead)
        return QByteArray::fromStdString(at(i).toJson().dump());
    // The part read is no record: what was stored stays as it was.
    if (fromText)
        return _text.mid(_ranges[size_t(i)].first, _ranges[size_t(i)].second);
    // The row's record is fetched again; without a source, or when it returns nothing, the result
    // is empty.
    return _source && e.row >= 0 ? _source->record(e.row).value_or(QByteArray()) : QByteArray();
}

void ProductCatalogue::reserve(qsizetype n, qsizetype letters)
{
    _entries.reserve(size_t(n));
    _records.reserve(size_t(n));
    ownKeys().reserve(n, letters);
    // Sized for n different barcodes at once, so adding them does not place the whole table again
    // several times.
    if (size_t(n) * 2 > _slots.size())
        growIndex(n);
}

void ProductCatalogue::appendRow(const StoredRow &row)
{
    Entry entry;
    // Only the row is remembered; the record pushed below is null, and at fetches it when the
    // product is first needed.
    entry.row = row.row;
    entry.id = row.id.value_or(0);
    entry.parent = row.parent.value_or(0);
    entry.price = row.price;
    entry.flags = quint8((row.id ? HasId : 0) | (row.parent ? HasParent : 0) | (row.pinned ? Pinned : 0)
                         | (row.barcode ? HasBarcode : 0));
    std::optional<QString> cased;
    // A row with a separate barcodeKey is searched by that key and scanned by its barcode; without
    // one, the barcode itself serves as both.
    if (row.barcode && row.barcodeKey)
        cased = QString::fromUtf8(*row.barcode);
    ownKeys().appendUtf8(row.arKey, row.enKey, row.barcodeKey ? *row.barcodeKey : row.barcode.value_or(QByteArrayView()));
    push(entry, nullptr, std::move(cased));
}

void ProductCatalogue::push(Entry entry, std::unique_ptr<Product> record, std::optional<QString> cased)
{
    const qsizetype i = size();
    // The flag and the original barcode must be in place before indexBarcode, which reads them
    // through scannedAt. The entry is changed before it is copied into the list.
    if (cased) {
        entry.flags |= CasedBarcode;
        _casedBarcodes.insert(i, std::move(*cased));
    }
    _entries.push_back(entry);
    _records.push_back(std::move(record));
    indexBarcode(i);
    // Each added product gives the catalogue a new revision.
    _revision = nextRevision();
}

void ProductCatalogue::append(const Product &product)
{
    const std::optional<qint64> parent = parentIdOf(product.fatherId);
    Entry entry;
    entry.id = product.id.value_or(0);
    entry.parent = parent.value_or(0);
    entry.price = product.oPrice;
    entry.flags = quint8((product.id ? HasId : 0) | (parent ? HasParent : 0) | (product.pinned ? Pinned : 0)
                         | (product.barcode ? HasBarcode : 0));
    // The product is copied and kept as a finished record, so at returns it without going to the
    // text or the source.
    const ProductSearch::Key key = ProductSearch::Key::of(product);
    std::optional<QString> cased;
    if (product.barcode && *product.barcode != key.barcode)
        cased = *product.barcode;
    ownKeys().append(key);
    push(entry, std::make_unique<Product>(product), std::move(cased));
}

void ProductCatalogue::append(const QList<Product> &products)
{
    // Not the barcode index: it grows by doubling.
    _entries.reserve(_entries.size() + size_t(products.size()));
    _records.reserve(_records.size() + size_t(products.size()));
    for (const Product &p : products)
        append(p);
}

void ProductCatalogue::setPinned(qsizetype i, bool pinned)
{
    Entry &e = _entries[size_t(i)];
    // The flag is what a product not yet built takes its pin from in at; a built one is changed
    // directly, so references already given out see the new value.
    e.flags = quint8(pinned ? (e.flags | Pinned) : (e.flags & ~Pinned));
    if (const std::unique_ptr<Product> &record = _records[size_t(i)])
        record->pinned = pinned;
}

void ProductCatalogue::clear()
{
    *this = ProductCatalogue();
}

void ProductCatalogue::releaseElsewhere(ProductCatalogue catalogue)
{
    // Taken by value, so the caller moves its catalogue in; an empty one is simply destroyed here.
    if (!catalogue.isEmpty())
        releaseOffUiThread(std::move(catalogue));
}

QList<Product> ProductCatalogue::toList() const
{
    // Builds every product still unbuilt and copies each one, so afterwards both the list and the
    // catalogue hold them all in full.
    QList<Product> all;
    all.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        all.append(at(i));
    return all;
}
