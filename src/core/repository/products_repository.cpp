#include "core/repository/products_repository.h"

#include "core/session/session.h"
#include "base/future_anchor.h"
#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <functional>

#include "core/network/api_exception.h"
#include "core/network/api_service.h"
#include "core/repository/local_store.h"
#include "core/repository/join_error_messages.h"
#include "core/repository/json_cache.h"
#include "core/repository/product_store.h"
#include "core/repository/refused_records.h"
#include "core/repository/refused_reply_error.h"
#include "base/log.h"

using namespace JsonRead;

namespace {

using RefusedRecords::isStatusOne;
using RefusedRecords::refusesRecord;
using RefusedRecords::Upload;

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

QString textOf(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    return it->is_string() ? toQString(*it).trimmed() : QString::fromStdString(it->dump());
}

// Whether the back office's product is the one kept here: same barcode and names.
bool sameProduct(const Json &held, const Json &body)
{
    return held.is_object() && !textOf(body, "barcode").isEmpty()
           && textOf(held, "barcode") == textOf(body, "barcode")
           && textOf(held, "ar_name") == textOf(body, "ar_name")
           && textOf(held, "en_name") == textOf(body, "en_name");
}

// Looks the kept product's barcode up in the back office's product list,
// asking only what the list takes ("limit" and "page"): page 1 (which gives
// the total), then from the last page back, where a product added lately
// stands. Done when it holds this very product (a post whose reply was
// lost), Refused when the whole list holds none or another, or is longer
// than the pages looked at (nothing proves it is ours), Stop when a page
// proves nothing (not a 200 with a JSON object and a "data" list).
struct BarcodeLookUp
{
    ApiClient *api;
    Json body;
    QList<int> pages;     // still to read, after page 1, when the total is known
    bool forward = false; // no total: page after page until a short one
};

QFuture<Upload> readProductPage(std::shared_ptr<BarcodeLookUp> look, int page)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(ProductsRepository::pageSize));
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    return look->api->get(QStringLiteral("/app/v2/products"), query)
        .then([look, page](const ApiReply &reply) {
            if (reply.status != 200 || !reply.body->is_object())
                return QtFuture::makeReadyFuture(Upload::Stop);
            const Json *data = optArray(reply.body, "data");
            if (!data)
                return QtFuture::makeReadyFuture(Upload::Stop);
            for (const Json &held : *data)
                if (sameProduct(held, look->body))
                    return QtFuture::makeReadyFuture(Upload::Done);
            const bool full = qsizetype(data->size()) >= ProductsRepository::pageSize;
            if (page == 1 && full) {
                const Json *meta = optObject(reply.body, "meta");
                if (const std::optional<qint64> total = meta ? optInt(*meta, "total") : std::nullopt) {
                    const qint64 last = (*total + ProductsRepository::pageSize - 1) / ProductsRepository::pageSize;
                    for (qint64 p = std::min<qint64>(last, ProductsRepository::maxPages); p >= 2; --p)
                        look->pages.append(int(p));
                } else {
                    look->forward = true;
                }
            }
            if (look->forward && full && page < ProductsRepository::maxPages)
                return readProductPage(look, page + 1);
            if (!look->forward && !look->pages.isEmpty())
                return readProductPage(look, look->pages.takeFirst());
            return QtFuture::makeReadyFuture(Upload::Refused);
        })
        .unwrap();
}

QFuture<Upload> checkTaken(ApiClient &api, const Json &body)
{
    return readProductPage(std::make_shared<BarcodeLookUp>(BarcodeLookUp{&api, body, {}}), 1);
}

// Posts one kept product. Only a 2xx with a JSON object uploads it; a
// refusal of a product with a barcode is looked up, since "already taken"
// may be this very product; a 5xx, a portal's page or no reply stops.
QFuture<Upload> uploadOne(ApiClient &api, const Json &body, std::shared_ptr<ApiReply> refusal)
{
    return api.post(QStringLiteral("/api/products"), body)
        .then([api = &api, body, refusal](const ApiReply &reply) {
            if (reply.status >= 200 && reply.status < 300 && reply.body->is_object())
                return QtFuture::makeReadyFuture(Upload::Done);
            if (!refusesRecord(reply)) {
                qCWarning(lcNetwork) << "uploading products added offline stopped:" << reply.status;
                return QtFuture::makeReadyFuture(Upload::Stop);
            }
            *refusal = reply;
            if (!textOf(body, "barcode").isEmpty())
                return checkTaken(*api, body);
            return QtFuture::makeReadyFuture(Upload::Refused);
        })
        .unwrap();
}

} // namespace

QFuture<ProductsPage> ProductsRepository::getProducts(int page) const
{
    const ProductsRepository self = *this;
    return fetchProducts(page).then(whileAlive(_session->context(), [self](ProductsPage result) {
        if (result.accepted())
            self.saveProducts(result.rows, result.page, *result.total);
        return result;
    }));
}

QFuture<ProductsPage> ProductsRepository::fetchProducts(int page) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(pageSize));
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    return _session->api().get(QStringLiteral("/app/v2/products"), query)
        .then([page](const ApiReply &reply) {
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
            // Here, off the window's thread: the store's thread only binds them.
            result.rows = ProductStore::Rows(result.products);
            const Json *meta = optObject(reply.body, "meta");
            result.total = meta ? optInt(*meta, "total") : std::nullopt;
            if (!result.total)
                throw DataFormatError("data format error: the product page has no integer \"total\" in \"meta\"");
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
        self.getProducts(page).then(whileAlive(self._session->context(), [self, promise, step = weakStep.lock(), page, firstPage](QFuture<ProductsPage> done) {
            try {
                const ProductsPage result = done.result();
                if (!result.accepted())
                    throw RefusedReplyError(result.reply.status);
                const qsizetype held = ProductStore(self._session->store()).count();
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
        }));
    };
    (*step)(firstPage);
    return promise->future();
}

QFuture<qsizetype> ProductsRepository::refreshProducts(std::function<bool()> wanted) const
{
    auto promise = std::make_shared<QPromise<qsizetype>>();
    promise->start();
    const auto fail = [promise](std::exception_ptr error) {
        promise->setException(std::move(error));
        promise->finish();
    };
    if (!ProductStore(_session->store()).startRefresh()) {
        fail(std::make_exception_ptr(StorageError("the catalogue refresh could not be started")));
        return promise->future();
    }
    const ProductsRepository self = *this;
    // The chain holds itself only through the pending continuation.
    // The products written so far are counted here: counting the rows in
    // the store took longer with every page (tens of ms of the UI thread
    // near 1,000,000).
    auto step = std::make_shared<std::function<void(int, qsizetype)>>();
    *step = [self, promise, fail, wanted, weakStep = std::weak_ptr(step)](int page, qsizetype before) {
        self.fetchProducts(page).then(whileAlive(self._session->context(), [self, promise, fail, wanted, step = weakStep.lock(), page, before](QFuture<ProductsPage> done) {
            try {
                const ProductsPage result = done.result();
                if (!result.accepted())
                    throw RefusedReplyError(result.reply.status);
                if (wanted && !wanted())
                    throw ApiException(QStringLiteral("Cancelled"));
                const qsizetype items = result.products.size();
                const std::optional<qint64> total = result.total;
                self.writeRefreshPage(result.rows, [self, promise, fail, step, page, before, items, total](bool written) {
                    try {
                        if (!written)
                            throw StorageError("a page of the catalogue refresh could not be stored");
                        const qsizetype held = before + items;
                        if (hasNextPage(items, held, total) && page < maxPages) {
                            (*step)(page + 1, held);
                            return;
                        }
                        if (!ProductStore(self._session->store()).finishRefresh({{totalKey, *total}, {pageKey, qint64(page)}}))
                            throw StorageError("the refreshed catalogue could not be put in place");
                        if (self._session->store().getData(productsKey).isValid())
                            self._session->store().removeData(productsKey);
                        qCInfo(lcNetwork) << "catalogue refreshed:" << held << "products in" << page << "pages";
                        promise->addResult(held);
                        promise->finish();
                    } catch (...) {
                        fail(std::current_exception());
                    }
                });
            } catch (...) {
                fail(std::current_exception());
            }
        }));
    };
    (*step)(1, 0);
    return promise->future();
}

void ProductsRepository::saveProducts(const ProductStore::Rows &page, int pageNumber, qint64 total) const
{
    storePage(pageNumber, total, [&](const ProductStore::Values &values) {
        return ProductStore(_session->store()).write(page, pageNumber == 1, values);
    });
}

bool ProductsRepository::saveProducts(const ProductStore::Rows &page, int pageNumber, qint64 total,
                                      ProductCatalogue &into) const
{
    return storePage(pageNumber, total, [&](const ProductStore::Values &values) {
        return ProductStore(_session->store()).write(page, pageNumber == 1, values, into);
    });
}

bool ProductsRepository::storePage(int pageNumber, qint64 total,
                                   const std::function<bool(const ProductStore::Values &)> &write) const
{
    const bool replace = pageNumber == 1;
    try {
        // The page number goes with the rows: a page stored without its number
        // would be requested and appended again after a restart.
        if (!write({{totalKey, total}, {pageKey, pageNumber}})) {
            qCWarning(lcStore) << "catalogue page" << pageNumber << "could not be stored; the earlier one stays";
            return false;
        }
        if (replace && _session->store().getData(productsKey).isValid())
            _session->store().removeData(productsKey);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "catalogue page" << pageNumber << "could not be stored:" << e.what();
        return false;
    }
    qCDebug(lcStore) << "----------products were saved----------: page" << pageNumber;
    return true;
}

namespace {

// A catalogue an older version kept as one JSON text under "products":
// read once, written as rows, and the text removed. A text that cannot be
// read stays where it is (the next first page replaces it).
void moveTextIntoRows(LocalStore &store)
{
    const QVariant stored = store.getData(ProductsRepository::productsKey);
    if (stored.typeId() != QMetaType::QString)
        return;
    ProductCatalogue old;
    try {
        old = ProductCatalogue::read(stored.toString());
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the catalogue kept by an older version cannot be read:" << e.what();
        return;
    }
    if (!old.isEmpty() && !ProductStore(store).replaceWith(old)) {
        qCWarning(lcStore) << "the catalogue kept by an older version could not be moved into rows";
        return;
    }
    store.removeData(ProductsRepository::productsKey);
    qCInfo(lcStore) << "the stored catalogue moved into rows:" << old.size() << "products";
}

} // namespace

std::optional<ProductCatalogue> ProductsRepository::getCachedCatalogue() const
{
    if (!ProductStore(_session->store()).hasRows())
        moveTextIntoRows(_session->store());
    std::optional<ProductCatalogue> catalogue = ProductStore(_session->store()).read();
    if (!catalogue || catalogue->isEmpty())
        return std::nullopt;
    qCDebug(lcStore) << "----------products got----------" << catalogue->size();
    return catalogue;
}

namespace {

struct SlicedLoad
{
    explicit SlicedLoad(LocalStore &store) : reader(store) {}
    ProductStore::Reader reader;
    ProductsRepository::LoadProgress progress;
    ProductsRepository::Loaded done;
};

// One slice; false once the catalogue is whole (or could not be read).
bool readSlice(SlicedLoad &load)
{
    if (!load.reader.readFor(ProductsRepository::sliceMs))
        return false;
    if (load.progress)
        load.progress(load.reader.done(), load.reader.total());
    return true;
}

} // namespace

void ProductsRepository::readCachedCatalogue(QObject *context, LoadProgress progress, Loaded done) const
{
    if (!ProductStore(_session->store()).hasRows())
        moveTextIntoRows(_session->store());
    auto load = std::make_shared<SlicedLoad>(_session->store());
    load->progress = std::move(progress);
    load->done = std::move(done);
    // Each slice is asked for on a zero timer armed once the last is done,
    // not as a posted call: timers that came due during a slice (the
    // window's too) run before the next, where posted calls ran two slices
    // back to back before them.
    auto *slices = new QTimer(context);
    slices->setSingleShot(true);
    slices->setInterval(0);
    QObject::connect(slices, &QTimer::timeout, context, [load, slices] {
        const QPointer<QTimer> alive(slices); // the progress may delete the context, and the timer with it
        if (readSlice(*load)) {
            if (alive)
                slices->start();
            return;
        }
        slices->deleteLater();
        std::optional<ProductCatalogue> catalogue = load->reader.take();
        if (catalogue && catalogue->isEmpty())
            catalogue.reset();
        load->done(std::move(catalogue));
    });
    slices->start();
}

namespace {

// What a job on the store's worker answered; false when it failed.
bool answered(const QFuture<bool> &job)
{
    return !job.isCanceled() && job.resultCount() > 0 && job.result();
}

} // namespace

void ProductsRepository::writeRefreshPage(const ProductStore::Rows &page, std::function<void(bool)> done) const
{
    LocalStore &store = _session->store();
    runOffUiThread(&store.worker(), [&store, page] { return ProductStore(store).writeRefreshApart(page, refreshPartMs); })
        .then(futureAnchor(), whileAlive(_session->context(), [done](QFuture<bool> written) { done(answered(written)); }));
}

void ProductsRepository::readRefreshed(QObject *context, Loaded done) const
{
    LocalStore &store = _session->store();
    auto reader = std::make_shared<ProductStore::Reader>(store);
    runOffUiThread(&store.worker(), [&store, reader] { return ProductStore(store).readApart(*reader); })
        .then(futureAnchor(), whileAlive(context, [self = *this, context, reader, done](QFuture<bool> read) {
            const bool opened = answered(read);
            if (opened && !reader->catchUp()) {
                self.readRefreshed(context, done); // replaced meanwhile: what was read is gone
                return;
            }
            std::optional<ProductCatalogue> catalogue = opened ? reader->take() : std::nullopt;
            if (catalogue && catalogue->isEmpty())
                catalogue.reset();
            done(std::move(catalogue));
        }));
}

void ProductsRepository::emptySetAside(QObject *context, std::function<void()> done) const
{
    LocalStore &store = _session->store();
    runOffUiThread(&store.worker(), [&store] { return ProductStore(store).emptySetAsideApart(emptyJobMs, emptyPartMs); })
        .then(futureAnchor(), whileAlive(context, [self = *this, context, done](QFuture<bool> more) {
            // A job at a time, each asked for from here: closing the store
            // waits for one job, never for the whole emptying.
            if (answered(more)) {
                self.emptySetAside(context, done);
                return;
            }
            if (done)
                done();
        }));
}

bool ProductsRepository::storeProduct(qsizetype position, const Product &product) const
{
    return ProductStore(_session->store()).store(position, product);
}

bool ProductsRepository::appendProduct(const Product &product) const
{
    return ProductStore(_session->store()).write({product}, false);
}

QFuture<ApiReply> ProductsRepository::addProduct(const ProductDTO &product) const
{
    qCDebug(lcNetwork) << "adding a product";
    return _session->api().post(QStringLiteral("/api/products"), product.toJson());
}

bool ProductsRepository::addOfflineProduct(const ProductDTO &product) const
{
    try {
        Json pending = Json::array();
        for (const Json &body : pendingProducts())
            pending.push_back(body);
        pending.push_back(product.toJson());
        return JsonCache::write(_session->store(), pendingKey, pending);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "a product added offline could not be kept:" << e.what();
        return false;
    }
}

QList<Json> ProductsRepository::pendingProducts() const
{
    QList<Json> out;
    const std::optional<Json> stored = JsonCache::read(_session->store(), pendingKey);
    if (!stored)
        return out;
    requireArray(*stored, "the products kept offline");
    for (const Json &body : *stored)
        out.append(body);
    return out;
}

namespace {

// Drops one body from the stored list (re-read: more may have been added meanwhile).
void dropPending(LocalStore &store, const Json &done)
{
    try {
        JsonCache::removeFirst(store, ProductsRepository::pendingKey, done);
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
    if (pending.isEmpty())
        return QtFuture::makeReadyFuture(PendingUpload{});
    // One upload at a time for the session, whichever repository starts it;
    // let go with the last step, also when the chain stops with its session.
    const std::shared_ptr<OneAtATime::Turn> uploading = _session->runs().productsUpload.take();
    if (!uploading)
        return QtFuture::makeReadyFuture(PendingUpload{});
    qCInfo(lcNetwork) << "uploading" << pending.size() << "products added offline";

    auto promise = std::make_shared<QPromise<PendingUpload>>();
    promise->start();
    auto result = std::make_shared<PendingUpload>();
    const auto finish = [promise, result, uploading] {
        uploading->end();
        promise->addResult(*result);
        promise->finish();
    };
    // The chain holds itself only through the pending continuation.
    auto step = std::make_shared<std::function<void(qsizetype)>>();
    *step = [session = _session, pending, weakStep = std::weak_ptr(step), finish, result](qsizetype i) {
        if (i >= pending.size()) {
            finish();
            return;
        }
        const Json body = pending[i];
        auto refusal = std::make_shared<ApiReply>();
        uploadOne(session->api(), body, refusal).then(whileAlive(session->context(), [session, next = weakStep.lock(), i, body, refusal, result, finish](QFuture<Upload> done) {
            try {
                switch (done.result()) {
                case Upload::Done:
                    ++result->uploaded;
                    dropPending(session->store(), body);
                    break;
                case Upload::Refused: {
                    // It can never go as it is: the cashier is told why, and it
                    // is kept with that reason among the refused products.
                    qCWarning(lcNetwork) << "a product added offline was refused:" << refusal->status;
                    const QString reason = refusalNotice(*refusal).value_or(QStringLiteral("thereWasAnError"));
                    result->refusals.append(reason);
                    RefusedRecords::setAside(
                        session->store(), pendingKey, refusedKey, "product", [&body](const Json &kept) { return kept == body; },
                        refusal->status, reason, session->clock().now());
                    break;
                }
                case Upload::Stop:
                    return finish();
                }
                (*next)(i + 1);
            } catch (...) {
                // Offline again: the rest stays kept for the next time.
                qCWarning(lcNetwork) << "uploading products added offline stopped:"
                                     << errorText(std::current_exception());
                finish();
            }
        }));
    };
    (*step)(0);
    return promise->future();
}

QList<RefusedRecord> ProductsRepository::refusedProducts() const
{
    return RefusedRecords::read(_session->store(), refusedKey, "product", "barcode");
}

bool ProductsRepository::discardRefusedProduct(const Json &entry) const
{
    return RefusedRecords::discard(_session->store(), refusedKey, entry);
}

QFuture<QList<Unit>> ProductsRepository::getUnits() const
{
    return _session->api().get(QStringLiteral("/api/unit-selection"))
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
    return _session->api().get(QStringLiteral("/api/activity-selection"))
        .then([](const ApiReply &reply) {
            if (reply.status != 200 || !isStatusOne(reply.body))
                return QList<Activity>();
            return readListUnder<Activity>(reply.body, "activities");
        });
}
