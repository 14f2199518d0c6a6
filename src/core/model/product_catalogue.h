#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "core/model/product_search.h"
#include "core/model/product.h"

// The stored catalogue held the way a till uses it: one pass over the stored
// text finds each product's bytes, id, pinned flag, barcode (indexed) and
// search texts; the full record is built from its bytes the first time it
// is used (a tile painted, a barcode scanned, a search hit shown). Building
// 100,000 full records up front costs about a second; most are never used.
//
// A catalogue can also be filled row by row from the store's catalogue
// table (appendRow); its records are then fetched from a RecordSource by
// the row's key on first use.
//
// Records are built on the thread that asks for them: hold it on one thread
// at a time (reading it on a worker and handing it over is fine). One filled
// from rows fetches from the store, so it is used on the store's thread.
class ProductCatalogue
{
public:
    // Where a catalogue filled from rows fetches a record's JSON text; none
    // when the row is gone (its rows were replaced since) or unreadable.
    class RecordSource
    {
    public:
        virtual ~RecordSource() = default;
        virtual std::optional<QByteArray> record(qint64 row) const = 0;
    };

    ProductCatalogue();
    explicit ProductCatalogue(std::shared_ptr<const RecordSource> source);
    ~ProductCatalogue();
    ProductCatalogue(ProductCatalogue &&) noexcept;
    ProductCatalogue &operator=(ProductCatalogue &&) noexcept;
    // A catalogue of whole records (a page, a list made here).
    explicit ProductCatalogue(const QList<Product> &products);

    // Reads a stored catalogue text. An element that is not a product (not
    // an object, no numeric "price", or an id, name, barcode or "fixed" of
    // the wrong kind) is left out and counted in skipped(). A text that is
    // not a JSON list throws DataFormatError.
    static ProductCatalogue read(const QString &storedText);
    static ProductCatalogue read(const QByteArray &utf8);
    // A parent id as the back office sends it: a whole number, or a text of one.
    static std::optional<qint64> parentIdOf(const Json &fatherId);

    qsizetype size() const { return qsizetype(_entries.size()); }
    // Filled from rows whose records a source fetches (appendRow works).
    bool fetchesRecords() const { return _source != nullptr; }
    bool isEmpty() const { return _entries.empty(); }
    // Products of the text that were left out as unreadable.
    qsizetype skipped() const { return _skipped; }

    // The full record, built on first use. A record whose other fields
    // cannot be read (a kind the reader does not take, a figure beyond what
    // a till takes, or gone) is logged and kept, partlyRead, with what the
    // pass read (names, barcode, id, pin and price): it keeps its place,
    // and nothing sells or stores it.
    const Product &at(qsizetype i) const;
    const Product &operator[](qsizetype i) const { return at(i); }
    // Read in the pass: no record is built.
    std::optional<qint64> idAt(qsizetype i) const
    {
        const Entry &e = _entries[size_t(i)];
        return e.flags & HasId ? std::optional<qint64>(e.id) : std::nullopt;
    }
    bool pinnedAt(qsizetype i) const { return _entries[size_t(i)].flags & Pinned; }
    // The parent product's id ("father_id" as a number or a numeric text).
    std::optional<qint64> parentAt(qsizetype i) const
    {
        const Entry &e = _entries[size_t(i)];
        return e.flags & HasParent ? std::optional<qint64>(e.parent) : std::nullopt;
    }
    // The first product with this id, or -1; walks the ids, builds nothing.
    qsizetype indexOfId(qint64 id) const;
    // The product scanned as exactly this barcode (the last one of a
    // barcode wins, as a scan takes it), or -1 / null. findByBarcode finds
    // no product that is only partly read.
    qsizetype indexOfBarcode(QStringView barcode) const;
    const Product *findByBarcode(const QString &barcode) const;
    // How many different barcodes a scan can find.
    qsizetype barcodeCount() const { return _indexed; }
    // The search texts of every product, in catalogue order.
    const ProductSearch::KeyList &searchKeys() const { return _searchKeys ? *_searchKeys : noKeys(); }
    // The same texts as they are now, for a search on a worker: they never
    // change under it (a product added meanwhile goes into a copy).
    std::shared_ptr<const ProductSearch::KeyList> searchSnapshot() const;

    // How many full records exist (built or appended).
    qsizetype builtCount() const;
    // Changes whenever products are added or removed (never reused, even
    // by another catalogue): what is built from the positions is stale.
    quint64 revision() const { return _revision; }

    double priceAt(qsizetype i) const { return _entries[size_t(i)].price; }
    // The barcode as stored (none when the product has none).
    std::optional<QString> barcodeAt(qsizetype i) const;
    // The record's stored JSON text: its bytes as read, or the record
    // written out (a record only partly read: its bytes as stored, empty
    // when they are gone, never the part that was read).
    QByteArray recordText(qsizetype i) const;

    // A record added whole (a page from the back office, a product made here).
    void append(const Product &product);
    void append(const QList<Product> &products);
    // Pins or unpins a product, built or not.
    void setPinned(qsizetype i, bool pinned);
    void clear();
    // Lets a catalogue go on a worker thread, for one replaced whole:
    // freeing 1,000,000 products' memory took the window's thread 15-20 ms.
    static void releaseElsewhere(ProductCatalogue catalogue);
    // A product as a row of the store holds it: texts as UTF-8, the search
    // texts lower-cased; its record comes from the source under `row` on
    // first use.
    struct StoredRow
    {
        qint64 row = -1;
        std::optional<qint64> id;
        bool pinned = false;
        double price = 0;
        std::optional<qint64> parent;
        std::optional<QByteArrayView> barcode; // none: the product has none
        QByteArrayView arKey;
        QByteArrayView enKey;
        std::optional<QByteArrayView> barcodeKey; // none: the barcode as it is
    };
    // Room for n products and their search texts.
    void reserve(qsizetype n, qsizetype letters = 0);
    void appendRow(const StoredRow &row);
    void addSkipped(qsizetype n) { _skipped += n; }
    // Every record, built.
    QList<Product> toList() const;

private:
    enum Flag : quint8 { HasId = 1, HasParent = 2, Pinned = 4, HasBarcode = 8, CasedBarcode = 16 };
    // What every product costs before it is used: 40 bytes, no heap block.
    struct Entry
    {
        qint64 row = -1; // the record's key in the source, for a product read from a row
        qint64 id = 0;
        qint64 parent = 0;
        double price = 0;
        quint8 flags = 0;
    };

    // The text is followed by SIMDJSON_PADDING zero bytes inside `padded`.
    static ProductCatalogue readPadded(QByteArray padded, qint64 length);
    Product fallbackRecord(qsizetype i, const char *text, qint64 length) const;
    // Adds a product at the end once its search texts are in: its entry,
    // its record when built, its barcode (`cased`: as stored, when its
    // search text is lower-cased differently).
    void push(Entry entry, std::unique_ptr<Product> record, std::optional<QString> cased);
    // The barcode a scan matches (empty when none).
    QStringView scannedAt(qsizetype i) const;
    void indexBarcode(qsizetype i);
    void growIndex(qsizetype products);

    QByteArray _text; // the stored text as UTF-8, padded for the reader
    std::vector<std::pair<qint64, qint64>> _ranges; // of the products read from _text: their bytes
    std::vector<Entry> _entries;
    mutable std::vector<std::unique_ptr<Product>> _records;
    std::shared_ptr<const RecordSource> _source;
    static const ProductSearch::KeyList &noKeys();
    // The search texts to add to: copied first while a worker reads them.
    ProductSearch::KeyList &ownKeys();
    std::shared_ptr<ProductSearch::KeyList> _searchKeys;
    QHash<qsizetype, QString> _casedBarcodes;
    // Memory handed out already zeroed and left unwritten until used: a
    // big block comes from the system as untouched pages, so its cost is
    // paid page by page as slots fill (a slice at a time while the store is
    // read) rather than at once (8 MB at 1,000,000 products).
    template <class T>
    struct ZeroedAllocator
    {
        using value_type = T;
        ZeroedAllocator() = default;
        template <class U>
        ZeroedAllocator(const ZeroedAllocator<U> &) noexcept
        {
        }
        T *allocate(size_t n)
        {
            if (void *p = std::calloc(n, sizeof(T)))
                return static_cast<T *>(p);
            throw std::bad_alloc();
        }
        void deallocate(T *p, size_t) noexcept { std::free(p); }
        template <class U>
        void construct(U *) noexcept // zero already
        {
        }
        template <class U, class... Args>
        void construct(U *p, Args &&...args)
        {
            ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
        }
        friend bool operator==(const ZeroedAllocator &, const ZeroedAllocator &) { return true; }
    };
    // The barcode index: open addressing over positions + 1 (0: free),
    // at most half full. 4 bytes a slot, where a hash of texts took ~100.
    // Beside each slot, 8 more bits of its barcode's hash: a probe compares
    // the texts (a product read from far away in memory) only when they
    // match, which made the index a quarter of a large catalogue's load.
    std::vector<quint32, ZeroedAllocator<quint32>> _slots;
    std::vector<quint8, ZeroedAllocator<quint8>> _tags;
    qsizetype _indexed = 0;
    qsizetype _skipped = 0;
    quint64 _revision;
};
