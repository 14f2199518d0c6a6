#include "core/repository/products_repository.h"

#include <QCoreApplication>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QUrlQuery>
#include <algorithm>
#include <functional>

#include "core/network/api_paths.h"
#include "core/network/api_exception.h"
#include "core/network/api_service.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/join_error_messages.h"
#include "core/repository/json_cache.h"
#include "core/repository/product_cache_reader.h"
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

QByteArray joinedText(const QList<Product> &products)
{
    QByteArray text;
    for (const Product &p : products) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::fromStdString(p.toJson().dump());
    }
    return text;
}

} // namespace

ProductsRepository::ProductsRepository() : _state(std::make_shared<State>()) {}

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

QFuture<QList<Product>> ProductsRepository::loadProducts(int firstPage) const
{
    auto promise = std::make_shared<QPromise<QList<Product>>>();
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
                const qsizetype held = self.products().size();
                if (hasNextPage(result.products.size(), held, result.total)) {
                    if (page - firstPage + 1 < maxPages) {
                        (*step)(page + 1);
                        return;
                    }
                    qCWarning(lcNetwork) << "catalogue paging stopped after" << maxPages << "pages";
                }
                qCInfo(lcNetwork) << "catalogue loaded:" << held << "products in" << page << "pages";
                promise->addResult(self.products());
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
    State &s = *_state;
    ++s.generation;
    const QByteArray pageText = joinedText(page);
    if (pageNumber == 1) {
        s.products = page;
        s.text = pageText;
        s.textValid = true;
    } else {
        if (!s.textValid) {
            s.text = joinedText(s.products);
            s.textValid = true;
        }
        s.products += page;
        if (!s.text.isEmpty() && !pageText.isEmpty())
            s.text += ',';
        s.text += pageText;
    }
    try {
        const QString stored = QString::fromUtf8('[' + s.text + ']');
        if (!AppLocalStorage::saveData(productsKey, stored) || !AppLocalStorage::saveData(totalKey, total)
            || !AppLocalStorage::saveData(pageKey, pageNumber))
            qCWarning(lcStore) << "the product cache could not be written completely";
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the product cache could not be written:" << e.what();
    }
    qCDebug(lcStore) << "----------products were saved----------: " << s.products.size();
}

QFuture<void> ProductsRepository::updateProductsLater(const QList<Product> &products) const
{
    State &s = *_state;
    s.products = products;
    s.textValid = false;
    const quint64 generation = ++s.generation;
    const std::weak_ptr<State> state = _state;
    return QtConcurrent::run([products] { return joinedText(products); })
        .then(qApp, [state, generation](const QByteArray &text) {
            const std::shared_ptr<State> s = state.lock();
            if (!s || s->generation != generation)
                return; // a newer catalogue was stored meanwhile
            s->text = text;
            s->textValid = true;
            try {
                if (!AppLocalStorage::saveData(productsKey, QString::fromUtf8('[' + text + ']')))
                    qCWarning(lcStore) << "the product cache could not be written";
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "the product cache could not be written:" << e.what();
            }
        });
}

void ProductsRepository::updateProducts(const QList<Product> &products) const
{
    State &s = *_state;
    ++s.generation;
    s.products = products;
    s.text = joinedText(products);
    s.textValid = true;
    try {
        if (!AppLocalStorage::saveData(productsKey, QString::fromUtf8('[' + s.text + ']')))
            qCWarning(lcStore) << "the product cache could not be written";
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the product cache could not be written:" << e.what();
    }
    qCDebug(lcStore) << "----------products were updated----------: " << products.size();
}

void ProductsRepository::hold(const QList<Product> &products) const
{
    State &s = *_state;
    s.products = products;
    s.textValid = false;
}

std::optional<QList<Product>> ProductsRepository::getCachedProducts() const
{
    const std::optional<QByteArray> text = JsonCache::readText(productsKey);
    const QList<Product> products =
        text ? ProductCacheReader::read(*text, "the stored products") : QList<Product>();
    hold(products);
    if (products.isEmpty())
        return std::nullopt;
    qCDebug(lcStore) << "----------products got----------" << products.size();
    return products;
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
