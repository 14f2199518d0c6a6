#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/dto/product_dto.h"
#include "core/model/activity.h"
#include "core/model/product.h"
#include "core/model/product_catalogue.h"
#include "core/model/unit.h"
#include "core/network/api_reply.h"
#include "core/repository/product_store.h"
#include "core/repository/refused_records.h"

class Session;

// One page of the catalogue: the reply, and for a 2xx reply its products,
// made into rows as well, and the server's "total" (read whole: a page of
// the wrong shape fails).
struct ProductsPage
{
    int page = 1;
    ApiReply reply;
    QList<Product> products;
    ProductStore::Rows rows;
    std::optional<qint64> total;

    bool accepted() const { return reply.status < 300; }
};

// Loads the catalogue page by page and keeps it in the local store one row
// per product (ProductStore), with "totalCount" and "page"; rewrites one
// product when it is pinned, adds the products made here, sends new
// products, and loads the units and activities the add-product form offers.
class ProductsRepository
{
public:
    static constexpr int pageSize = 1000;
    // A guard against a back office that never sends a short page.
    static constexpr int maxPages = 1000;
    // Where older versions kept the catalogue as one JSON list text; read
    // once into rows and removed.
    static inline const QString productsKey = QStringLiteral("products");
    static inline const QString totalKey = QStringLiteral("totalCount");
    static inline const QString pageKey = QStringLiteral("page");
    static inline const QString pendingKey = QStringLiteral("offline_products");
    // Products made offline that the back office refused, each as
    // {"message", "status", "refused_at", "product": the kept body}; kept
    // until a person acts on them.
    static inline const QString refusedKey = QStringLiteral("refused_products");

    // Keeps what it stores in the session's store; refusals are stamped by its clock.
    explicit ProductsRepository(Session &session) : _session(&session) {}

    // GET one page ("limit" 1000). A 2xx reply is read whole (its "meta" must
    // carry an integer "total") and then saved; a reply that cannot be read
    // fails the call and nothing is stored. Other statuses come back as they are.
    QFuture<ProductsPage> getProducts(int page) const;
    // The same page, read but not stored.
    QFuture<ProductsPage> fetchProducts(int page) const;

    // Loads every page from firstPage on, one request at a time, and gives
    // the number of products stored. It stops at a page with fewer than
    // 1000 products (or none) whatever "total" says, or once the products
    // stored reach "total". An error status fails with RefusedReplyError;
    // pages loaded before it stay saved.
    QFuture<qsizetype> loadProducts(int firstPage = 1) const;
    // Whether another page should be requested after a page of pageItems
    // products, with held products in all and the server's total.
    static bool hasNextPage(qsizetype pageItems, qsizetype held, std::optional<qint64> total);

    // Loads every page, one request at a time, into a set beside the stored
    // catalogue and puts it in place of the stored one in one step once the
    // last page is in; gives the number of products now stored. Until then
    // the stored catalogue stays as it is, and a failure (RefusedReplyError
    // for an error status, the call's own error otherwise, StorageError for
    // a write), or `wanted` turning false between pages (Cancelled), leaves
    // it whole.
    QFuture<qsizetype> refreshProducts(std::function<bool()> wanted = {}) const;

    // Page 1 replaces the stored products, a later page is appended; its
    // rows, the total and the page number are one durable write. A failure
    // is logged, never thrown, and leaves the earlier rows and values.
    void saveProducts(const ProductStore::Rows &page, int pageNumber, qint64 total) const;
    // The same, and once stored the page joins `into` as its rows
    // (ProductStore::write): false, `into` unchanged, when it was not stored.
    bool saveProducts(const ProductStore::Rows &page, int pageNumber, qint64 total, ProductCatalogue &into) const;
    // The stored catalogue (records are fetched from the store on first
    // use, on this thread); none when nothing is stored. Rows that cannot
    // be read are left out and counted (skipped()). A catalogue an older
    // version kept as one text is moved into rows first.
    std::optional<ProductCatalogue> getCachedCatalogue() const;
    // The same, read a slice at a time on this thread's event loop (about
    // sliceMs each), so the window keeps answering while a large store
    // loads. `progress` hears after each slice how far it is; `done` gets
    // what getCachedCatalogue would. Nothing is called once `context` is gone.
    // A slice runs over its time by up to a step of rows and a page fault
    // or two: slices of 10 ms made gaps of 11-19 ms at 1,000,000 products.
    static constexpr qint64 sliceMs = 5;
    using LoadProgress = std::function<void(qsizetype done, qsizetype total)>;
    using Loaded = std::function<void(std::optional<ProductCatalogue> catalogue)>;
    void readCachedCatalogue(QObject *context, LoadProgress progress, Loaded done) const;
    // Writes a page of the refresh under way on the store's worker, through
    // a connection of its own (ProductStore::writeRefreshApart): none of its
    // inserts, commits or log copies runs on this thread (on it, a page held
    // the window 40-50 ms at 1,000,000 products, and 2 ms parts with their
    // commits still 13-17 ms). A transaction of about refreshPartMs of
    // inserts at a time, so a sale's write waits for one at most. `done`
    // (on this thread) says whether every part was written; it is not
    // called once the session is gone.
    static constexpr qint64 refreshPartMs = 2;
    void writeRefreshPage(const ProductStore::Rows &page, std::function<void(bool written)> done) const;
    // The catalogue a refresh put in place, read on the store's worker
    // (ProductStore::readApart) and finished on this thread with the rows
    // appended meanwhile; `done` gets what getCachedCatalogue would. Read
    // again when every row was replaced meanwhile. Nothing is called once
    // `context` is gone.
    void readRefreshed(QObject *context, Loaded done) const;
    // Empties the rows a refresh put in place, a first page or a refresh
    // cut short set aside, on the store's worker (ProductStore::
    // emptySetAsideApart): a transaction of about emptyPartMs (and at most
    // ProductStore::emptySliceRows rows) at a time, jobs of about emptyJobMs,
    // so neither the window nor the till's own writes wait for them. `done`
    // hears when none remain. Nothing is called once `context` is gone; the
    // next start goes on where it stopped.
    static constexpr qint64 emptyPartMs = 2;
    static constexpr qint64 emptyJobMs = 100;
    void emptySetAside(QObject *context, std::function<void()> done = {}) const;
    // Rewrites the product at this position of the stored catalogue (a pin
    // or unpin); false when not written (logged), e.g. another product is there.
    bool storeProduct(qsizetype position, const Product &product) const;
    // Adds a product at the end of the stored catalogue (one made here).
    bool appendProduct(const Product &product) const;

    QFuture<ApiReply> addProduct(const ProductDTO &product) const;

    // A product made while offline: its body is kept under "offline_products"
    // until the back office has it. True when the write reached the disk.
    bool addOfflineProduct(const ProductDTO &product) const;
    // The kept bodies, oldest first (an unreadable store throws DataFormatError).
    QList<Json> pendingProducts() const;
    // Posts the kept bodies one at a time. A body the back office takes (a
    // 2xx with a JSON object) leaves the list. A refusal (4xx) of a body with
    // a barcode is checked against the back office's product list, read
    // page by page with the only parameters it takes ("limit", "page"): the
    // same product there counts as uploaded (its earlier reply was lost).
    // Otherwise nothing proves it is ours: the body moves, in one write, to
    // the refused products with the back office's reason, and that reason is
    // returned for the cashier. No reply, a server error or an answer that
    // is not a JSON object (a portal's page) stops the upload and keeps the rest.
    struct PendingUpload
    {
        int uploaded = 0;
        QStringList refusals;
    };
    QFuture<PendingUpload> uploadPending() const;

    // The refused products, oldest first (their code is the barcode).
    // Throws DataFormatError when the list cannot be read.
    QList<RefusedRecord> refusedProducts() const;
    // A person's decision to drop a refused product for good (the first
    // entry equal to `entry`); false when it is gone or the write failed.
    bool discardRefusedProduct(const Json &entry) const;
    // Units in the server's order, reversed when the last one has no id;
    // empty for any reply but a 200 with "status" 1.
    QFuture<QList<Unit>> getUnits() const;
    QFuture<QList<Activity>> getActivities() const;

private:
    // Stores a page with its total and number by `write`: logged, never thrown.
    bool storePage(int pageNumber, qint64 total, const std::function<bool(const ProductStore::Values &)> &write) const;

    Session *_session;
};
