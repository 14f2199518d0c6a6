#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/helpers/product_search.h"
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
    bool isEmpty() const { return _entries.empty(); }
    // Products of the text that were left out as unreadable.
    qsizetype skipped() const { return _skipped; }

    // The full record, built on first use. A record whose other fields
    // cannot be read is logged and kept with what the pass read (names,
    // barcode, id, pin and price).
    const Product &at(qsizetype i) const;
    const Product &operator[](qsizetype i) const { return at(i); }
    // Read in the pass: no record is built.
    std::optional<qint64> idAt(qsizetype i) const { return _entries[size_t(i)].id; }
    bool pinnedAt(qsizetype i) const { return _entries[size_t(i)].pinned; }
    // The parent product's id ("father_id" as a number or a numeric text).
    std::optional<qint64> parentAt(qsizetype i) const { return _entries[size_t(i)].parent; }
    // The first product with this id, or -1; walks the ids, builds nothing.
    qsizetype indexOfId(qint64 id) const;
    // The product scanned as exactly this barcode (the last one of a
    // barcode wins, as a scan takes it), or -1 / null.
    qsizetype indexOfBarcode(const QString &barcode) const { return _barcodes.value(barcode, -1); }
    const Product *findByBarcode(const QString &barcode) const;
    const QHash<QString, qsizetype> &barcodes() const { return _barcodes; }
    // The search texts of every product, in catalogue order.
    const QList<ProductSearch::Key> &searchKeys() const { return _searchKeys; }

    // How many full records exist (built or appended).
    qsizetype builtCount() const;
    // Changes whenever products are added or removed (never reused, even
    // by another catalogue): what is built from the positions is stale.
    quint64 revision() const { return _revision; }

    double priceAt(qsizetype i) const { return _entries[size_t(i)].price; }
    // The barcode as stored (none when the product has none).
    std::optional<QString> barcodeAt(qsizetype i) const;
    // The record's stored JSON text: its bytes as read, or the record written out.
    QByteArray recordText(qsizetype i) const;

    // A record added whole (a page from the back office, a product made here).
    void append(const Product &product);
    void append(const QList<Product> &products);
    // Pins or unpins a product, built or not.
    void setPinned(qsizetype i, bool pinned);
    void clear();
    // A product read from a stored row: what the pass would have read; the
    // record comes from the source under `row` on first use. The key is the
    // product's search texts; a null barcode means none.
    void reserve(qsizetype n);
    void appendRow(qint64 row, std::optional<qint64> id, bool pinned, double price, std::optional<qint64> parent,
                   const QString &barcode, ProductSearch::Key key);
    void addSkipped(qsizetype n) { _skipped += n; }
    // Every record, built.
    QList<Product> toList() const;

private:
    struct Entry
    {
        qint64 begin = 0; // byte range of the record in _text; empty for appended records
        qint64 length = 0;
        qint64 row = -1; // the record's key in the source, for a product read from a row
        QString barcode; // null: none
        std::optional<qint64> id;
        bool pinned = false;
        double price = 0;
        std::optional<qint64> parent;
    };

    // The text is followed by SIMDJSON_PADDING zero bytes inside `padded`.
    static ProductCatalogue readPadded(QByteArray padded, qint64 length);
    Product fallbackRecord(qsizetype i, const char *text, qint64 length) const;
    // Adds a product at the end: its entry, its record when built, its search texts.
    void push(Entry entry, std::unique_ptr<Product> record, ProductSearch::Key key);

    QByteArray _text; // the stored text as UTF-8, padded for the reader
    std::vector<Entry> _entries;
    mutable std::vector<std::unique_ptr<Product>> _records;
    std::shared_ptr<const RecordSource> _source;
    QHash<QString, qsizetype> _barcodes;
    QList<ProductSearch::Key> _searchKeys;
    qsizetype _skipped = 0;
    quint64 _revision;
};
