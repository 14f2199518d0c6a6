#include "core/cubit/home/products/products_cubit.h"
#include "base/future_anchor.h"
#include "core/session/session.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <utility>

#include "core/cubit/home/products/products_feedback.h"
#include "core/helpers/search_worker.h"
#include "core/helpers/failure_message.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/refused_reply_error.h"
#include "base/log.h"

namespace {

const QString kFailed = QStringLiteral("thereWasAnError");

QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

ProductsCubit::ProductsCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("ProductsCubit"), QStringLiteral("ProductsInitial"), parent), _session(session),
      _productsRepository(session), _categoriesRepository(session), _searcher(new SearchWorker(this)),
      _views(_catalogue, _categories, _productsCategories, _searcher, [this](const QString &state) { emitState(state); })
{
    connect(_searcher, &SearchWorker::ranked, this, [this](const QString &query, const QList<qsizetype> &positions) {
        if (!isClosed())
            _views.searched(query, positions);
    });
    const QVariant total = _session.store().getData(ProductsRepository::totalKey);
    if (total.typeId() == QMetaType::LongLong)
        _totalCount = total.toLongLong();
    const QVariant page = _session.store().getData(ProductsRepository::pageKey);
    if (page.typeId() == QMetaType::LongLong && page.toLongLong() >= 1)
        _page = int(page.toLongLong());
    // Products kept offline go up as soon as the machine is back online, and
    // a till that works offline refreshes its catalogue.
    connect(&connectivity(), &MyConnectivity::myStream, this, [this](const QString &kind) {
        if (kind == MyConnectivity::kindName(MyConnectivity::Kind::None)) {
            if (_status != CatalogueStatus::Updating)
                setStatus(CatalogueStatus::Offline);
            return;
        }
        uploadPendingProducts();
        if (_status != CatalogueStatus::Offline)
            return;
        // A till that has its back office's catalogue of this run keeps it.
        if (_refreshed)
            setStatus(CatalogueStatus::Updated);
        else
            refreshBehind();
    });
    _retry = new QTimer(this);
    _retry->setSingleShot(true);
    _retry->setInterval(retryMs);
    connect(_retry, &QTimer::timeout, this, [this] {
        if (_status == CatalogueStatus::Offline)
            refreshBehind();
    });
}

ProductsCubit::~ProductsCubit() = default;

void ProductsCubit::setFeedback(ProductsFeedback *feedback)
{
    _feedback = feedback;
}

void ProductsCubit::setTablesInit(std::function<QFuture<void>(bool)> tablesInit)
{
    _tablesInit = std::move(tablesInit);
}

const Product *ProductsCubit::findByBarcode(const QString &barcode) const
{
    return _catalogue.findByBarcode(barcode);
}

std::optional<std::pair<qsizetype, qsizetype>> ProductsCubit::storeProgress() const
{
    return _readingStore ? std::optional(_storeRead) : std::nullopt;
}

bool ProductsCubit::deferUntilLoaded(std::function<void()> work)
{
    if (!_readingStore)
        return false;
    _afterLoad.append(std::move(work));
    return true;
}

void ProductsCubit::addLocalProduct(const Product &product)
{
    _catalogue.append(product);
    _productsRepository.appendProduct(product);
    _views.refreshViews();
    emitState(QStringLiteral("GetProductsSuccess"));
}

QFuture<void> ProductsCubit::uploadPendingProducts()
{
    if (!connectivity().isOnline())
        return QtFuture::makeReadyFuture();
    return _productsRepository.uploadPending().then(futureAnchor(), whileAlive(this, [this](QFuture<ProductsRepository::PendingUpload> done) {
        ProductsRepository::PendingUpload result;
        try {
            result = done.result();
        } catch (...) {
            return;
        }
        if (isClosed())
            return;
        if (_feedback)
            for (const QString &notice : result.refusals)
                _feedback->toast(notice);
        if (result.uploaded > 0 || !result.refusals.isEmpty())
            refresh(); // the back office's records (ids, categories) replace the kept ones
    }));
}

// ---- init ----

QFuture<void> ProductsCubit::init(bool same)
{
    const QPointer<ProductsCubit> self(this);
    const auto failed = [self](const QString &why) {
        qCWarning(lcState) << "the catalogue could not be set up:" << why;
        if (!self || self->isClosed())
            return;
        if (self->_feedback)
            self->_feedback->errorDialog(kFailed, {});
        self->emitState(QStringLiteral("GetProductsFailed"));
        self->emitState(QStringLiteral("Init"));
    };

    _views.reset();

    QFuture<void> categories;
    try {
        const std::optional<QList<Category>> cached = _categoriesRepository.getCachedCategories();
        if (cached && same) {
            _categories = *cached;
            // A link per product: read on the thread pool beside the catalogue.
            categories = _categoriesRepository.readCachedProductsCategories().then(
                futureAnchor(), whileAlive(this, [this](const QList<CategoryProducts> &links) { _productsCategories = links; }));
        } else {
            _totalCount.reset();
            if (connectivity().isOnline()) {
                categories = getCategories();
            } else {
                if (_feedback)
                    _feedback->toast(QStringLiteral("networkError"));
                categories = QtFuture::makeReadyFuture();
            }
        }
    } catch (...) {
        failed(failureText(std::current_exception()));
        return QtFuture::makeReadyFuture();
    }

    // The stored catalogue needs nothing of the categories: its read starts
    // now, whether they come from the store or from the back office.
    const QFuture<void> stored = same ? loadCachedProducts() : QFuture<void>();
    return categories
        .then(futureAnchor(), whileAlive(this, [this, same, stored]() -> QFuture<void> {
                  if (isClosed())
                      return QtFuture::makeReadyFuture();
                  if (same)
                      return QFuture<void>(stored).then(futureAnchor(), whileAlive(this, [this] {
                          // Once the categories are in too, as a till whose
                          // categories were stored would; after the start's
                          // own steps, from the event loop.
                          if (std::exchange(_refreshWhenRead, false))
                              QTimer::singleShot(0, this, &ProductsCubit::refreshBehind);
                      }));
                  _page = 1;
                  _totalCount = 0;
                  return getProducts();
              }))
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this, same]() -> QFuture<void> {
                  if (isClosed())
                      return QtFuture::makeReadyFuture();
                  _views.refreshViews();
                  _views.resetShownCount();
                  return _tablesInit ? _tablesInit(same) : QtFuture::makeReadyFuture();
              }))
        .unwrap()
        .then(futureAnchor(), whileAlive(this, [this, failed](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                failed(failureText(std::current_exception()));
                return;
            }
            _session.sameSite = true;
            if (!isClosed()) {
                emitState(QStringLiteral("Init"));
                uploadPendingProducts();
            }
        }));
}

QFuture<void> ProductsCubit::loadCachedProducts()
{
    // The narrow rows are read a slice at a time between the window's other
    // work (85 ms for 100,000 products, about a second for 1,000,000); each
    // record is fetched from the store when it is used.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _readingStore = true;
    _storeRead = {0, 0};
    emitState(QStringLiteral("CatalogueReading"));
    const QPointer<ProductsCubit> self(this);
    // The start-up goes on even when the read is dropped with its holder.
    const std::shared_ptr<void> finisher(nullptr, [promise](void *) {
        if (!promise->future().isFinished())
            promise->finish();
    });
    _productsRepository.readCachedCatalogue(
        this,
        [self](qsizetype done, qsizetype total) {
            self->_storeRead = {done, total};
            if (!self->isClosed())
                self->emitState(QStringLiteral("CatalogueReading"));
        },
        [self, promise, finisher](std::optional<ProductCatalogue> cached) {
            self->_readingStore = false;
            if (self->isClosed())
                return;
            const bool stored = cached && !cached->isEmpty();
            if (stored)
                self->install(std::move(*cached));
            // What a refresh or a first page left set aside (cut short by a close).
            self->_productsRepository.emptySetAside(self);
            // Scans made meanwhile, in their order, against the whole catalogue.
            const QList<std::function<void()>> waiting = std::exchange(self->_afterLoad, {});
            for (const std::function<void()> &work : waiting)
                work();
            if (!stored) {
                self->_page = 1;
                self->_totalCount = 0;
                self->getProducts().then([promise] { promise->finish(); });
                return;
            }
            // The selling screen opens on the stored catalogue; the back
            // office's comes in behind it and takes its place once whole.
            if (connectivity().isOnline())
                self->_refreshWhenRead = true;
            else
                self->setStatus(CatalogueStatus::Offline);
            promise->finish();
        });
    return promise->future();
}

void ProductsCubit::install(ProductCatalogue catalogue)
{
    ProductCatalogue::releaseElsewhere(std::exchange(_catalogue, std::move(catalogue)));
    qCInfo(lcState) << "catalogue from the local store:" << _catalogue.size() << "products";
}

void ProductsCubit::setStatus(CatalogueStatus status)
{
    if (status == CatalogueStatus::Offline)
        _retry->start();
    else
        _retry->stop();
    if (_status == status)
        return;
    _status = status;
    emitState(QStringLiteral("CatalogueStatus"));
}

void ProductsCubit::refreshBehind()
{
    if (isClosed())
        return;
    if (!connectivity().isOnline()) {
        setStatus(CatalogueStatus::Offline);
        return;
    }
    // Its failure is told by the status (and the log); nobody waits for it.
    refresh().onFailed(futureAnchor(), [] {});
}

QFuture<void> ProductsCubit::refresh()
{
    if (_refreshing)
        return *_refreshing;
    setStatus(CatalogueStatus::Updating);
    const QPointer<ProductsCubit> self(this);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _refreshing = promise->future();
    _productsRepository.refreshProducts([self] { return self && !self->isClosed(); })
        .then(futureAnchor(), [self, promise](QFuture<qsizetype> done) {
            std::exception_ptr failure;
            try {
                done.waitForFinished();
            } catch (...) {
                failure = std::current_exception();
            }
            if (self && !self->isClosed() && !failure) {
                // Read back on the store's worker: a large catalogue would
                // hold the window for a second. Until it is in, the
                // catalogue shown serves (a record gone with the old rows
                // falls back to its row's fields).
                const std::shared_ptr<void> finisher(nullptr, [promise](void *) {
                    if (!promise->future().isFinished())
                        promise->finish();
                });
                self->_productsRepository.readRefreshed(
                    self.data(), [self, promise, finisher](std::optional<ProductCatalogue> stored) {
                        self->_refreshing.reset();
                        if (self->isClosed()) {
                            promise->finish();
                            return;
                        }
                        self->install(stored ? std::move(*stored) : ProductCatalogue());
                        self->_productsRepository.emptySetAside(self); // the rows it replaced
                        const QVariant total = self->_session.store().getData(ProductsRepository::totalKey);
                        if (total.typeId() == QMetaType::LongLong)
                            self->_totalCount = total.toLongLong();
                        self->_views.refreshViews();
                        self->_refreshed = true;
                        self->emitState(QStringLiteral("GetProductsSuccess"));
                        self->setStatus(CatalogueStatus::Updated);
                        promise->finish();
                    });
                return;
            }
            if (self && !self->isClosed()) {
                self->_refreshing.reset();
                if (failure) {
                    const FailureMessage::Failure why = FailureMessage::classify(failure);
                    qCWarning(lcState).noquote() << "the catalogue refresh stopped; the stored catalogue stays:"
                                                 << why.technical;
                    const bool unreachable = why.kind == FailureMessage::Kind::NoNetwork
                        || why.kind == FailureMessage::Kind::TimedOut || why.kind == FailureMessage::Kind::ServerTrouble;
                    self->setStatus(unreachable ? CatalogueStatus::Offline : CatalogueStatus::Stored);
                }
            } else if (self) {
                self->_refreshing.reset();
            }
            if (failure)
                promise->setException(failure);
            promise->finish();
        });
    return *_refreshing;
}

void ProductsCubit::settleFromStore()
{
    // Only a store that holds every product shown takes their place.
    std::optional<ProductCatalogue> stored = _productsRepository.getCachedCatalogue();
    if (stored && stored->size() == _catalogue.size()) {
        install(std::move(*stored));
        _views.refreshViews();
    }
}

// ---- pages ----

QFuture<void> ProductsCubit::getProducts()
{
    // One page request at a time: the background chain and the grid's end
    // share the one page counter.
    if (_pageInFlight)
        return QtFuture::makeReadyFuture();
    _pageInFlight = true;
    const int page = _page;
    if (page == 1)
        emitState(QStringLiteral("GetProductsLoading"));
    return _productsRepository.fetchProducts(page).then(futureAnchor(), whileAlive(this, [this, page](QFuture<ProductsPage> done) {
        _pageInFlight = false;
        if (isClosed())
            return;
        ProductsPage result;
        try {
            result = done.result();
        } catch (const DataFormatError &) {
            pageFailed(false, FailureMessage::of(std::current_exception(), "a catalogue page"));
            return;
        } catch (...) {
            pageFailed(true, FailureMessage::of(std::current_exception(), "a catalogue page"));
            return;
        }
        if (!result.accepted()) {
            pageFailed(true, FailureMessage::of(std::make_exception_ptr(RefusedReplyError(result.reply.status)),
                                                "a catalogue page"));
            return;
        }
        _totalCount = result.total;
        appendPage(result, page == 1);
        if (!_catalogue.isEmpty()
            && ProductsRepository::hasNextPage(result.products.size(), _catalogue.size(), _totalCount)
            && page < ProductsRepository::maxPages) {
            emitState(QStringLiteral("GetProductsSuccess"));
            setStatus(CatalogueStatus::Updating);
            _page = page + 1;
            getProducts();
            return;
        }
        // Whole: records held whole (a page the store refused) are let go for the stored rows.
        if (std::exchange(_pagesHeldWhole, false))
            settleFromStore();
        _productsRepository.emptySetAside(this); // the rows page 1 replaced
        _refreshed = true;
        emitState(QStringLiteral("GetProductsSuccess"));
        setStatus(CatalogueStatus::Updated);
    }));
}

void ProductsCubit::pageFailed(bool retry, const QString &message)
{
    setStatus(CatalogueStatus::Offline);
    if (_feedback) {
        const QPointer<ProductsCubit> self(this);
        std::function<void()> again;
        if (retry)
            again = [self] {
                if (self && !self->isClosed())
                    self->getProducts();
            };
        _feedback->errorDialog(message, again);
        if (_page == 1 && !_catalogue.isEmpty())
            _feedback->toast(QStringLiteral("catalogueFromCache"));
    }
    emitState(QStringLiteral("GetProductsFailed"));
}

void ProductsCubit::appendPage(const ProductsPage &page, bool replace)
{
    // Stored, the page joins the catalogue as its rows, records fetched when
    // used: a first download holds no more than a restart would.
    bool asRows = false;
    if (replace || _catalogue.fetchesRecords())
        asRows = _productsRepository.saveProducts(page.rows, page.page, *page.total, _catalogue);
    else
        _productsRepository.saveProducts(page.rows, page.page, *page.total);
    if (!asRows) {
        if (replace)
            _catalogue.clear();
        _catalogue.append(page.products);
        _pagesHeldWhole = true;
    }
    _views.refreshViews();
}

QFuture<void> ProductsCubit::increaseProductsCount()
{
    const qsizetype n = _views.searchedProducts().size();
    const int target = _views.shownCount() + shownStep;
    if (n < target) {
        _views.setShownCount(int(n));
        emitState(QStringLiteral("IncreaseProductsCount"));
        // Only a catalogue known to be incomplete asks for more: the end of
        // a complete grid (or an offline one) requests nothing, nor does the
        // empty grid shown while the stored catalogue is read.
        if (!_pageInFlight && !_refreshing && !_readingStore && _totalCount && _catalogue.size() < *_totalCount) {
            _page += 1;
            return getProducts();
        }
        return QtFuture::makeReadyFuture();
    }
    _views.setShownCount(target);
    emitState(QStringLiteral("IncreaseProductsCount"));
    return QtFuture::makeReadyFuture();
}

// ---- categories ----

QFuture<void> ProductsCubit::getCategories()
{
    emitState(QStringLiteral("GetCategoriesLoading"));
    return _categoriesRepository.loadCatalogueStructure(this).then(futureAnchor(), whileAlive(this, [this](QFuture<bool> done) {
        if (isClosed())
            return;
        bool ok = false;
        try {
            ok = done.result();
        } catch (...) {
            qCWarning(lcState) << "the categories failed:" << failureText(std::current_exception());
        }
        if (!ok) {
            if (_feedback)
                _feedback->errorDialog(kFailed, {});
            emitState(QStringLiteral("GetCategoriesFailed"));
            return;
        }
        _categories = _categoriesRepository.categories();
        _productsCategories = _categoriesRepository.productsCategories();
        emitState(QStringLiteral("GetCategoriesSuccess"));
    }));
}

// ---- search and views ----

void ProductsCubit::togglePinnedProd(const Product &product)
{
    qsizetype at = -1;
    for (const QList<qsizetype> *view : {&_views.searchedProducts(), &_views.searchedCategoryProducts()}) {
        for (const qsizetype i : *view) {
            // The id (read in the pass) first: only a product of the same id is built.
            if (_catalogue.idAt(i) == product.id && _catalogue.at(i) == product) {
                at = i;
                break;
            }
        }
        if (at >= 0)
            break;
    }
    if (at < 0)
        return;
    const bool pinned = !_catalogue.pinnedAt(at);
    _catalogue.setPinned(at, pinned);
    _views.setPinned(at, pinned);
    _productsRepository.storeProduct(at, _catalogue.at(at));
    emitState(QStringLiteral("TogglePinnedProd"));
}

// ---- tables ----

void ProductsCubit::toggleTables(bool force)
{
    if (!force && _selectedTable)
        return;
    _showTables = !_showTables;
    emitState(QStringLiteral("ToggleTables"));
}

void ProductsCubit::setSelectedTable(const std::optional<Table> &table)
{
    _selectedTable = table;
    emitState(QStringLiteral("SelectTable"));
}
