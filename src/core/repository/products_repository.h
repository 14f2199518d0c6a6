#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/dto/product_dto.h"
#include "core/model/activity.h"
#include "core/model/product.h"
#include "core/model/unit.h"
#include "core/network/api_reply.h"

// One page of the catalogue: the reply, and for a 2xx reply its products
// and the server's "total" (read whole: a page of the wrong shape fails).
struct ProductsPage
{
    int page = 1;
    ApiReply reply;
    QList<Product> products;
    std::optional<qint64> total;

    bool accepted() const { return reply.status < 300; }
};

// Loads the catalogue page by page and keeps it under "products" (with
// "totalCount" and "page"), rewrites it when products are pinned, sends new
// products, and loads the units and activities the add-product form offers.
// Holds the catalogue last read from the cache or saved (copies share it).
class ProductsRepository
{
public:
    static constexpr int pageSize = 1000;
    // A guard against a back office that never sends a short page.
    static constexpr int maxPages = 1000;
    static inline const QString productsKey = QStringLiteral("products");
    static inline const QString totalKey = QStringLiteral("totalCount");
    static inline const QString pageKey = QStringLiteral("page");
    static inline const QString pendingKey = QStringLiteral("offline_products");

    ProductsRepository();

    // GET one page ("limit" 1000). A 2xx reply is read whole (its "meta" must
    // carry an integer "total") and then saved; a reply that cannot be read
    // fails the call and nothing is stored. Other statuses come back as they are.
    QFuture<ProductsPage> getProducts(int page) const;

    // Loads every page from firstPage on, one request at a time, and gives
    // the held catalogue. It stops at a page with fewer than 1000 products
    // (or none) whatever "total" says, or once the products held reach
    // "total". An error status fails with RefusedReplyError; pages loaded
    // before it stay saved.
    QFuture<QList<Product>> loadProducts(int firstPage = 1) const;
    // Whether another page should be requested after a page of pageItems
    // products, with held products in all and the server's total.
    static bool hasNextPage(qsizetype pageItems, qsizetype held, std::optional<qint64> total);

    // Page 1 replaces the held catalogue, a later page is appended; then the
    // whole list, the total and the page number are stored, in that order.
    // Storage failures are logged, never thrown; the earlier values stay.
    void saveProducts(const QList<Product> &page, int pageNumber, qint64 total) const;
    // Holds and stores the whole catalogue (after pinning or unpinning).
    void updateProducts(const QList<Product> &products) const;
    // The same for a large catalogue: held at once, its text made off the UI
    // thread and then stored, unless the cache was written again meanwhile.
    QFuture<void> updateProductsLater(const QList<Product> &products) const;
    // Holds a catalogue read from the store elsewhere (off the UI thread).
    void hold(const QList<Product> &products) const;
    // The stored catalogue, held; none (and an empty held list) when nothing
    // or an empty list is stored. A stored list that cannot be read throws.
    std::optional<QList<Product>> getCachedProducts() const;

    QFuture<ApiReply> addProduct(const ProductDTO &product) const;

    // A product made while offline: its body is kept under "offline_products"
    // until the back office has it. True when the write reached the disk.
    bool addOfflineProduct(const ProductDTO &product) const;
    // The kept bodies, oldest first (an unreadable store throws DataFormatError).
    QList<Json> pendingProducts() const;
    // Posts the kept bodies one at a time. A body the back office takes, or
    // refuses outright (4xx: it can never go, e.g. its barcode is taken
    // already), leaves the list; a refusal's notice is returned. A failed
    // call or a server error stops the upload and keeps the rest.
    struct PendingUpload
    {
        int uploaded = 0;
        QStringList refusals;
    };
    QFuture<PendingUpload> uploadPending() const;
    // Units in the server's order, reversed when the last one has no id;
    // empty for any reply but a 200 with "status" 1.
    QFuture<QList<Unit>> getUnits() const;
    QFuture<QList<Activity>> getActivities() const;

    const QList<Product> &products() const { return _state->products; }

private:
    struct State
    {
        QList<Product> products;
        // The held products' JSON objects, comma-joined, so that saving a
        // page serialises only that page. Empty when out of step.
        QByteArray text;
        bool textValid = true;
        // Rises with every write of the cache.
        quint64 generation = 0;
    };
    std::shared_ptr<State> _state;
};
