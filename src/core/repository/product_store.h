#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

#include "core/model/product.h"
#include "core/model/product_catalogue.h"

// The catalogue in the local store, one row per product in catalogue order
// (tables "catalogue_product" and "catalogue_record" of AppLocalStorage's
// file). The narrow row holds what a till needs of every product before any
// is used: id, pin, price, barcode and the three lower-cased search texts;
// the record's JSON text sits in a table of its own, read only when the
// product is used. Reading 100,000 narrow rows is what makes a large store
// ready to scan in a fraction of the time one JSON text of it took.
//
// Every write is one durable transaction (all of it or none). Used on the
// store's thread only.
class ProductStore
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    // Whether any product row is stored.
    static bool hasRows();
    // How many rows are stored, readable or not.
    static qsizetype count();
    // The stored catalogue in order; records are fetched from the store on
    // first use. A row whose columns are of the wrong kind is left out and
    // counted in skipped(). None when the store is closed or cannot be read.
    static std::optional<ProductCatalogue> read();

    // Reads the stored catalogue a slice at a time (as read() does whole),
    // so the thread reading it can do other work between slices: a store
    // of 1,000,000 products takes about a second. Nothing is held open
    // between slices; rows appended meanwhile are read too, and when every
    // row is replaced meanwhile the reading starts over.
    class Reader
    {
    public:
        Reader();
        ~Reader();
        // Reads rows until all are read or about `budgetMs` has passed;
        // true while rows remain.
        bool readFor(qint64 budgetMs);
        // How far it is: positions read of all the store spans.
        qsizetype done() const;
        qsizetype total() const { return _span; }
        // The whole catalogue once every row is read; none when the store
        // is closed or cannot be read.
        std::optional<ProductCatalogue> take();

    private:
        void start();

        ProductCatalogue _catalogue;
        bool _started = false;
        bool _failed = false;
        bool _done = false;
        quint64 _replacements = 0;
        qint64 _after = 0; // the last position read
        qint64 _first = 0;
        qsizetype _span = 0;
        qsizetype _skipped = 0;
    };

    // Appends the products as rows, after removing every row when `replace`,
    // and stores `values` (see LocalStore::saveData) in the same
    // transaction. False (nothing changed) when the write did not land.
    static bool write(const QList<Product> &products, bool replace, const Values &values = {});
    // Replaces every row with the products of `catalogue`, each with its
    // stored text as it is (no record is built).
    static bool replaceWith(const ProductCatalogue &catalogue);
    // Rewrites the product at `position` of the catalogue read(): the
    // position-th readable row. Refused (false) when that row holds another
    // product (another id or barcode).
    static bool store(qsizetype position, const Product &product);

    // A refresh of the whole catalogue is written beside the stored one and
    // takes its place in one step once it is complete; until then every read
    // sees the stored catalogue, and a refresh cut short leaves it whole.
    // Positions of the refreshed rows are never those of stored rows.
    //
    // Starts a refresh, dropping one left unfinished. False when not possible.
    static bool startRefresh();
    // Appends the products to the refresh under way.
    static bool writeRefresh(const QList<Product> &products);
    // How many products the refresh under way holds.
    static qsizetype refreshCount();
    // Puts the refreshed rows in place of the stored ones, and stores
    // `values` in the same transaction. A product the stored catalogue had
    // (by id) keeps the pin it had there. False (nothing changed) when the
    // write did not land or no refresh is under way.
    static bool finishRefresh(const Values &values);
};
