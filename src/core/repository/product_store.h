#pragma once

#include <vector>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <utility>

#include "core/model/product.h"
#include "core/model/product_catalogue.h"

class LocalStore;
struct sqlite3;
struct sqlite3_stmt;

// The catalogue in the local store, one row per product in catalogue order
// (tables "catalogue_product" and "catalogue_record" of AppLocalStorage's
// file). The narrow row holds what a till needs of every product before any
// is used: id, pin, price, barcode and the three lower-cased search texts;
// the record's JSON text sits in a table of its own, read only when the
// product is used. Reading 100,000 narrow rows is what makes a large store
// ready to scan in a fraction of the time one JSON text of it took.
//
// The cashier's pins are kept by product id in a table of their own
// ("catalogue_pin") and laid over the rows as they are read, so a refresh
// has nothing to carry over.
//
// Rows that leave the catalogue in bulk (a refresh put in place, page 1 of
// a load, a refresh cut short) are set aside under another name in the
// step that replaces them and emptied a slice at a time afterwards
// (emptySetAside): dropping 1,000,000 rows in one step held the store's
// connection, and with it the window and the till's own writes, for
// seconds.
//
// Every write is one durable transaction (all of it or none). Used on the
// store's thread only, but for the ...Apart calls, made on the store's
// worker (LocalStore::worker) through a connection of their own.
class ProductStore
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    // A product as its two rows hold it, every text already UTF-8.
    struct Row
    {
        std::optional<qint64> id;
        bool pinned = false;
        double price = 0;
        std::optional<qint64> parent;
        std::optional<QByteArray> barcode;
        QByteArray arKey;
        QByteArray enKey;
        std::optional<QByteArray> barcodeKey; // kept only where lower-casing changed the barcode
        QByteArray record;

        static Row of(const Product &product);
    };

    // Products made into rows. Making them (the JSON text above all) is
    // most of a write's work and needs no store, so a page is made Rows on
    // the thread that reads its reply; the store's thread then only binds.
    class Rows
    {
    public:
        Rows() = default;
        // Implicit: a caller holding products writes them as they are.
        Rows(const QList<Product> &products);
        Rows(std::initializer_list<Product> products) : Rows(QList<Product>(products)) {}
        qsizetype size() const { return _rows.size(); }
        const QList<Row> &rows() const { return _rows; }
        // `n` rows from `from` (the rest when n is -1).
        Rows mid(qsizetype from, qsizetype n = -1) const
        {
            Rows part;
            part._rows = _rows.mid(from, n);
            return part;
        }

    private:
        QList<Row> _rows;
    };

    explicit ProductStore(LocalStore &store) : _store(&store) {}

    // Whether any product row is stored.
    bool hasRows() const;
    // How many rows are stored, readable or not.
    qsizetype count() const;
    // The stored catalogue in order; records are fetched from the store on
    // first use. A row whose columns are of the wrong kind is left out and
    // counted in skipped(). None when the store is closed or cannot be read.
    std::optional<ProductCatalogue> read() const;

    // Reads the stored catalogue a slice at a time (as read() does whole),
    // so the thread reading it can do other work between slices: a store
    // of 1,000,000 products takes about a second. Nothing is held open
    // between slices; rows appended meanwhile are read too, and when every
    // row is replaced meanwhile the reading starts over.
    class Reader
    {
    public:
        explicit Reader(LocalStore &store);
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
        // Reads through `db` (a worker's connection, see readApart) rather
        // than the store's; null goes back to the store's.
        void readOn(sqlite3 *db);
        // On the store's thread, once read elsewhere: the rows appended
        // since are read on the store's connection. False when every row
        // was replaced since (to be read again).
        bool catchUp();

    private:
        void start();
        sqlite3 *connection() const;

        LocalStore *_store;
        sqlite3 *_own = nullptr;
        sqlite3_stmt *_ownRow = nullptr;
        QHash<qint64, bool> _pins; // the cashier's, by product id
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
    // Removing every row also forgets the cashier's pins.
    bool write(const Rows &products, bool replace, const Values &values = {});
    // The same, and once it landed the products join `into` as the rows
    // written (into is emptied first when `replace`): their records are
    // fetched from the store when used, so nothing of the page is held.
    // `into` must be one rowsCatalogue() made (or read() read) of this store.
    bool write(const Rows &products, bool replace, const Values &values, ProductCatalogue &into);
    // An empty catalogue whose rows' records this store holds.
    ProductCatalogue rowsCatalogue() const;
    // Replaces every row with the products of `catalogue`, each with its
    // stored text as it is (no record is built).
    bool replaceWith(const ProductCatalogue &catalogue);
    // Rewrites the product at `position` of the catalogue read(): the
    // position-th readable row. Refused (false) when that row holds another
    // product (another id or barcode), or when the product is only partly
    // read (its row stays as stored). A pin or unpin is kept for its id.
    bool store(qsizetype position, const Product &product);

    // A refresh of the whole catalogue is written beside the stored one and
    // takes its place in one step once it is complete; until then every read
    // sees the stored catalogue, and a refresh cut short leaves it whole.
    // Positions of the refreshed rows are never those of stored rows.
    //
    // Starts a refresh, setting aside one left unfinished. False when not possible.
    bool startRefresh();
    // Appends the products to the refresh under way.
    bool writeRefresh(const Rows &products);
    // Appends the products from `from` on for about `budgetMs` (one row at
    // least), as one transaction: where the next part starts (the size when
    // all are in), or -1 when the write did not land.
    qsizetype writeRefresh(const Rows &products, qsizetype from, qint64 budgetMs);
    // On the store's worker: appends every product to the refresh under
    // way, a transaction of about `partMs` of inserts at a time, the store's
    // own writes let in between (LocalStore::giveWay). False when a part did
    // not land (the parts before it stay, as for a refresh cut short).
    bool writeRefreshApart(const Rows &products, qint64 partMs);
    // How many products the refresh under way holds.
    qsizetype refreshCount() const;
    // Puts the refreshed rows in place of the stored ones, and stores
    // `values` in the same transaction; the stored rows are set aside. Its
    // work does not grow with the catalogue. False (nothing changed) when
    // the write did not land or no refresh is under way.
    bool finishRefresh(const Values &values);

    // Whether rows set aside are still to be emptied.
    bool hasSetAside() const;
    // Empties rows set aside for about `budgetMs` and at most
    // emptySliceRows rows (a fast machine's slice stays as small), as one
    // transaction; true while some remain.
    bool emptySetAside(qint64 budgetMs);
    static constexpr int emptySliceRows = 2000;
    // On the store's worker: empties rows set aside, as emptySetAside does,
    // a transaction of about `partMs` at a time (one at least) for about
    // `forMs` in all; true while some remain.
    bool emptySetAsideApart(qint64 forMs, qint64 partMs);
    // On the store's worker: reads the stored catalogue whole into `reader`
    // through a connection of its own; the store's thread then finishes it
    // (Reader::catchUp). False when the store could not be opened there.
    bool readApart(Reader &reader) const;

private:
    // One transaction: the old rows removed when `replace`, then the rows
    // inserted; each row's position noted in `positions` when given.
    bool insertRows(const QList<Row> &rows, bool replace, const Values &values, std::vector<qint64> *positions);

    LocalStore *_store;
};
