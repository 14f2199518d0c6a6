#include "core/repository/products_repository.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <functional>

#include "core/network/api_paths.h"
#include "core/network/api_exception.h"
#include "core/network/api_service.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/join_error_messages.h"
#include "core/repository/json_cache.h"
#include "core/repository/product_store.h"
#include "core/repository/refused_reply_error.h"
#include "core/utils/log.h"

using namespace JsonRead;

namespace {

bool isStatusOne(const Json &body)
{
    if (!body.is_object())
        return false;
    const auto it = body.find("status");
    return it != body.end() && it->is_number_integer() && it->get<qint64>() == 1;
}

template <typename T>
QList<T> readListUnder(const Json &body, const char *key)
{
    QList<T> out;
    if (const Json *list = optArray(body, key)) {
        out.reserve(qsizetype(list->size()));
        for (const Json &e : *list)
            out.append(T::fromJson(e));
    }
    return out;
}

} // namespace

QFuture<ProductsPage> ProductsRepository::getProducts(int page) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(pageSize));
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    const ProductsRepository self = *this;
    return ApiService::getApi(ApiPaths::url(QStringLiteral("/app/v2/products")), query)
        .then([self, page](const ApiReply &reply) {
            ProductsPage result;
            result.page = page;
            result.reply = reply;
            if (reply.status < 200 || reply.status >= 300)
                return result;
            requireObject(reply.body, "the product page");
            const Json *data = optArray(reply.body, "data");
            if (!data)
                throw DataFormatError("data format error: the product page has no \"data\" list");
            result.products.reserve(qsizetype(data->size()));
            for (const Json &p : *data)
                result.products.append(Product::fromJson(p));
            const Json *meta = optObject(reply.body, "meta");
            result.total = meta ? optInt(*meta, "total") : std::nullopt;
            if (!result.total)
                throw DataFormatError("data format error: the product page has no integer \"total\" in \"meta\"");
            self.saveProducts(result.products, page, *result.total);
            return result;
        });
}

bool ProductsRepository::hasNextPage(qsizetype pageItems, qsizetype held, std::optional<qint64> total)
{
    // A short or empty page is the last one, whatever "total" claims.
    if (pageItems < pageSize)
        return false;
    return held < total.value_or(10000);
}

QFuture<qsizetype> ProductsRepository::loadProducts(int firstPage) const
{
    auto promise = std::make_shared<QPromise<qsizetype>>();
    promise->start();
    const ProductsRepository self = *this;
    // The chain holds itself only through the pending continuation, so it is
    // freed once the last page has been handled.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [self, promise, weakStep = std::weak_ptr(step), firstPage](int page) {
        self.getProducts(page).then([self, promise, step = weakStep.lock(), page, firstPage](QFuture<ProductsPage> done) {
            try {
                const ProductsPage result = done.result();
                if (!result.accepted())
                    throw RefusedReplyError(result.reply.status);
                const qsizetype held = ProductStore::count();
                if (hasNextPage(result.products.size(), held, result.total)) {
                    if (page - firstPage + 1 < maxPages) {
                        (*step)(page + 1);
                        return;
                    }
                    qCWarning(lcNetwork) << "catalogue paging stopped after" << maxPages << "pages";
                }
                qCInfo(lcNetwork) << "catalogue loaded:" << held << "products in" << page << "pages";
                promise->addResult(held);
                promise->finish();
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
            }
        });
    };
    (*step)(firstPage);
    return promise->future();
}

void ProductsRepository::saveProducts(const QList<Product> &page, int pageNumber, qint64 total) const
{
    const bool replace = pageNumber == 1;
    try {
        // The page number goes with the rows: a page stored without its number
        // would be requested and appended again after a restart.
        if (!ProductStore::write(page, replace, {{totalKey, total}, {pageKey, pageNumber}})) {
            qCWarning(lcStore) << "catalogue page" << pageNumber << "could not be stored; the earlier one stays";
            return;
        }
        if (replace && AppLocalStorage::getData(productsKey).isValid())
            AppLocalStorage::removeData(productsKey);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "catalogue page" << pageNumber << "could not be stored:" << e.what();
        return;
    }
    qCDebug(lcStore) << "----------products were saved----------: page" << pageNumber << page.size();
}

namespace {

// A catalogue an older version kept as one JSON text under "products":
// read once, written as rows, and the text removed. A text that cannot be
// read stays where it is (the next first page replaces it).
void moveTextIntoRows()
{
    const QVariant stored = AppLocalStorage::getData(ProductsRepository::productsKey);
    if (stored.typeId() != QMetaType::QString)
        return;
    ProductCatalogue old;
    try {
        old = ProductCatalogue::read(stored.toString());
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the catalogue kept by an older version cannot be read:" << e.what();
        return;
    }
    if (!old.isEmpty() && !ProductStore::replaceWith(old)) {
        qCWarning(lcStore) << "the catalogue kept by an older version could not be moved into rows";
        return;
    }
    AppLocalStorage::removeData(ProductsRepository::productsKey);
    qCInfo(lcStore) << "the stored catalogue moved into rows:" << old.size() << "products";
}

} // namespace

std::optional<ProductCatalogue> ProductsRepository::getCachedCatalogue() const
{
    if (!ProductStore::hasRows())
        moveTextIntoRows();
    std::optional<ProductCatalogue> catalogue = ProductStore::read();
    if (!catalogue || catalogue->isEmpty())
        return std::nullopt;
    qCDebug(lcStore) << "----------products got----------" << catalogue->size();
    return catalogue;
}

namespace {

struct SlicedLoad
{
    ProductStore::Reader reader;
    QPointer<QObject> context;
    ProductsRepository::LoadProgress progress;
    ProductsRepository::Loaded done;
};

// One slice, then back to the event loop until the next.
void readSlice(const std::shared_ptr<SlicedLoad> &load)
{
    if (!load->context)
        return;
    if (load->reader.readFor(ProductsRepository::sliceMs)) {
        if (load->progress)
            load->progress(load->reader.done(), load->reader.total());
        QTimer::singleShot(0, load->context, [load] { readSlice(load); });
        return;
    }
    std::optional<ProductCatalogue> catalogue = load->reader.take();
    if (catalogue && catalogue->isEmpty())
        catalogue.reset();
    load->done(std::move(catalogue));
}

} // namespace

void ProductsRepository::readCachedCatalogue(QObject *context, LoadProgress progress, Loaded done) const
{
    if (!ProductStore::hasRows())
        moveTextIntoRows();
    auto load = std::make_shared<SlicedLoad>();
    load->context = context;
    load->progress = std::move(progress);
    load->done = std::move(done);
    QTimer::singleShot(0, context, [load] { readSlice(load); });
}

bool ProductsRepository::storeProduct(qsizetype position, const Product &product) const
{
    return ProductStore::store(position, product);
}

bool ProductsRepository::appendProduct(const Product &product) const
{
    return ProductStore::write({product}, false);
}

QFuture<ApiReply> ProductsRepository::addProduct(const ProductDTO &product) const
{
    qCDebug(lcNetwork) << "adding a product";
    return ApiService::postApi(ApiPaths::url(QStringLiteral("/api/products")), product.toJson());
}

bool ProductsRepository::addOfflineProduct(const ProductDTO &product) const
{
    try {
        Json pending = Json::array();
        for (const Json &body : pendingProducts())
            pending.push_back(body);
        pending.push_back(product.toJson());
        return JsonCache::write(pendingKey, pending);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a product added offline could not be kept:" << e.what();
        return false;
    }
}

QList<Json> ProductsRepository::pendingProducts() const
{
    QList<Json> out;
    const std::optional<Json> stored = JsonCache::read(pendingKey);
    if (!stored)
        return out;
    requireArray(*stored, "the products kept offline");
    for (const Json &body : *stored)
        out.append(body);
    return out;
}

namespace {

// One upload of offline products at a time, whichever repository starts it.
bool g_uploadingProducts = false;

// Drops one body from the stored list (re-read: more may have been added meanwhile).
void dropPending(const Json &done)
{
    try {
        const std::optional<Json> stored = JsonCache::read(ProductsRepository::pendingKey);
        if (!stored || !stored->is_array())
            return;
        Json left = Json::array();
        bool dropped = false;
        for (const Json &body : *stored) {
            if (!dropped && body == done) {
                dropped = true;
                continue;
            }
            left.push_back(body);
        }
        if (left.empty())
            AppLocalStorage::removeData(ProductsRepository::pendingKey);
        else
            JsonCache::write(ProductsRepository::pendingKey, left);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the products kept offline could not be updated:" << e.what();
    }
}

} // namespace

QFuture<ProductsRepository::PendingUpload> ProductsRepository::uploadPending() const
{
    QList<Json> pending;
    try {
        pending = pendingProducts();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the products kept offline cannot be read:" << e.what();
    }
    if (pending.isEmpty() || g_uploadingProducts)
        return QtFuture::makeReadyFuture(PendingUpload{});
    g_uploadingProducts = true;
    qCInfo(lcNetwork) << "uploading" << pending.size() << "products added offline";

    auto promise = std::make_shared<QPromise<PendingUpload>>();
    promise->start();
    auto result = std::make_shared<PendingUpload>();
    const auto finish = [promise, result] {
        g_uploadingProducts = false;
        promise->addResult(*result);
        promise->finish();
    };
    // The chain holds itself only through the pending continuation.
    auto step = std::make_shared<std::function<void(qsizetype)>>();
    *step = [pending, weakStep = std::weak_ptr(step), finish, result](qsizetype i) {
        if (i >= pending.size()) {
            finish();
            return;
        }
        const Json body = pending[i];
        ApiService::postApi(ApiPaths::url(QStringLiteral("/api/products")), body)
            .then([next = weakStep.lock(), i, body, result, finish](QFuture<ApiReply> done) {
                try {
                    const ApiReply reply = done.result();
                    if (reply.status < 300) {
                        ++result->uploaded;
                        dropPending(body);
                    } else if (reply.status >= 400 && reply.status < 500) {
                        const std::optional<QString> notice = refusalNotice(reply);
                        qCWarning(lcNetwork) << "a product added offline was refused:" << reply.status;
                        result->refusals.append(notice.value_or(QStringLiteral("thereWasAnError")));
                        dropPending(body);
                    } else {
                        qCWarning(lcNetwork) << "uploading products added offline stopped:" << reply.status;
                        finish();
                        return;
                    }
                    (*next)(i + 1);
                } catch (...) {
                    // Offline again: the rest stays kept for the next time.
                    qCWarning(lcNetwork) << "uploading products added offline stopped:"
                                         << errorText(std::current_exception());
                    finish();
                }
            });
    };
    (*step)(0);
    return promise->future();
}

QFuture<QList<Unit>> ProductsRepository::getUnits() const
{
    return ApiService::getApi(ApiPaths::url(QStringLiteral("/api/unit-selection")))
        .then([](const ApiReply &reply) {
            if (reply.status != 200 || !isStatusOne(reply.body))
                return QList<Unit>();
            QList<Unit> units = readListUnder<Unit>(reply.body, "units");
            // The server puts its "choose a unit" entry (no id) last; it goes first.
            if (!units.isEmpty() && !units.last().id)
                std::reverse(units.begin(), units.end());
            return units;
        });
}

QFuture<QList<Activity>> ProductsRepository::getActivities() const
{
    return ApiService::getApi(ApiPaths::url(QStringLiteral("/api/activity-selection")))
        .then([](const ApiReply &reply) {
            if (reply.status != 200 || !isStatusOne(reply.body))
                return QList<Activity>();
            return readListUnder<Activity>(reply.body, "activities");
        });
}
