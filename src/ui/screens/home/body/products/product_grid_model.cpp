/*
 * Feeds the products grid with rows that are positions in the holder's catalogue. refresh asks
 * rowsOfViews for the wanted positions, and setRows changes the current ones into them with as few
 * model signals as it can. data looks the product up through productAt and fetches its picture on
 * first demand. When the view reaches the end it calls fetchMore, which either shows more pinned
 * tiles or asks the holder for more products.
 */
#include "ui/screens/home/body/products/product_grid_model.h"

#include <QSet>
#include <utility>
#include <QUrl>

#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "ui/widgets/network_image_cache.h"

ProductGridModel::ProductGridModel(const Session &session, ProductsCubit *products, QObject *parent)
    : QAbstractListModel(parent), _session(session), _products(products), _pinnedShown(ProductsCubit::shownStep)
{
    refresh();
}

QList<qsizetype> ProductGridModel::rowsOfViews(bool &more) const
{
    QList<qsizetype> rows;
    more = false;
    const ProductsCubit *c = _products;
    if (!c)
        return rows;
    const ProductCatalogue &all = c->catalogue();
    // Category mode shows its hits at once, with nothing more to fetch.
    if (!c->isAll())
        return c->searchedCategoryProducts();
    const QList<qsizetype> &pinned = c->pinnedProducts();
    // With 70 pinned and a step of 30, the grid shows 30, then 60. At 90 the test fails, and all
    // 70 are followed by the other hits.
    if (pinned.size() > _pinnedShown) {
        // Pinned ones are shown first, a page at a time like the others.
        rows = pinned.first(_pinnedShown);
        more = true;
        return rows;
    }
    rows = pinned;
    const QList<qsizetype> &searched = c->searchedProducts();
    int shown = 0;
    qsizetype i = 0;
    // Pinned hits are skipped because they already stand on top, and they don't use up shownCount.
    for (; i < searched.size() && shown < c->shownCount(); ++i) {
        if (all.pinnedAt(searched[i]))
            continue;
        rows.append(searched[i]);
        ++shown;
    }
    // More tiles to show, or more pages to load.
    more = shown < searched.size() - pinned.size()
        || (c->totalCount() && all.size() < *c->totalCount() && !c->isLoadingPage());
    return rows;
}

void ProductGridModel::refresh(bool fromTop)
{
    if (fromTop)
        _pinnedShown = ProductsCubit::shownStep;
    // rowsOfViews writes _more through its reference, so rows and flag always come from the same
    // look at the holder.
    setRows(rowsOfViews(_more));
}

void ProductGridModel::setRows(QList<qsizetype> rows)
{
    // Another catalogue (a refresh, a page, a product added) may hold other
    // products at the same positions, or a pin changed: every tile kept is
    // drawn again; otherwise only those showing another product.
    const quint64 revision = _products ? _products->catalogue().revision() : 0;
    const qsizetype pins = _products ? _products->pinnedProducts().size() : 0;
    // Each exchange stores the new value as it compares. They stand in separate statements because
    // inside one || the second would be skipped when the first is true, leaving _pins old.
    const bool otherCatalogue = revision != std::exchange(_revision, revision);
    const bool otherPins = pins != std::exchange(_pins, pins);
    const bool redrawAll = otherCatalogue || otherPins;
    const qsizetype before = _rows.size(), after = rows.size();
    const qsizetype common = std::min(before, after);
    qsizetype first = -1;
    // Reports a run of changed rows with one signal; `end` is the row after the run. Going from 5,
    // 6, 7, 8 to 5, 9, 4, 8 sends a single dataChanged for rows 1 to 2.
    const auto flush = [this, &first](qsizetype end) {
        if (first >= 0)
            Q_EMIT dataChanged(index(int(first)), index(int(end - 1)));
        first = -1;
    };
    for (qsizetype i = 0; i < common; ++i) {
        if (redrawAll || _rows.at(i) != rows.at(i)) {
            _rows[i] = rows.at(i);
            if (first < 0)
                first = i;
        } else {
            flush(i);
        }
    }
    // Closes a run that reaches the last common row, before rows are added or removed.
    flush(common);
    if (after > before) {
        beginInsertRows({}, int(before), int(after - 1));
        // The common rows already match, so taking over the whole list adds just the announced
        // tail.
        _rows = std::move(rows);
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, int(after), int(before - 1));
        _rows.resize(after);
        endRemoveRows();
    }
}

void ProductGridModel::setPriceList(const QString &priceList)
{
    _priceList = priceList;
    pricesChanged();
}

void ProductGridModel::pricesChanged()
{
    // An empty model has no last row to name, so it sends nothing. Limiting the roles tells the
    // view that pictures and pins are unchanged.
    if (!_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_rows.size()) - 1), {PriceRole, Qt::DisplayRole});
}

int ProductGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

const Product *ProductGridModel::productAt(int row) const
{
    // Rows can be older than the catalogue until the next refresh, so a position past its end
    // gives null instead of a read out of range.
    if (!_products || row < 0 || row >= _rows.size() || _rows[row] >= _products->catalogue().size())
        return nullptr;
    return &_products->catalogue().at(_rows[row]); // built when its tile is first drawn
}

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    const Product *p = productAt(index.row());
    if (!p)
        return {};
    switch (role) {
    case Qt::DisplayRole: return AppName::translate(p->arName, p->enName, _session.language);
    case ProductRole: return QVariant::fromValue(static_cast<const void *>(p));
    case BarcodeRole: return p->barcode.value_or(QString());
    case PriceRole: return p->price(_priceList);
    case PinnedRole: return p->pinned;
    case ImageRole: {
        if (!p->image || p->image->isEmpty())
            return {};
        const QString &address = *p->image;
        // A null picture is stored too, so an address that gave none is found here and not asked
        // for again.
        const auto it = _images.constFind(address);
        if (it != _images.constEnd())
            return *it;
        // Only tiles that are drawn ask for their picture.
        if (!_requested.contains(address)) {
            _requested.insert(address);
            auto *self = const_cast<ProductGridModel *>(this);
            NetworkImageCache::instance().fetch(QUrl(address), self, [self, address](const QImage &image) {
                self->_images.insert(address, image);
                // By now the rows may have changed and several tiles may share the address, so the
                // signal covers all rows, but only for the picture.
                if (!image.isNull() && self->rowCount() > 0)
                    Q_EMIT self->dataChanged(self->index(0), self->index(self->rowCount() - 1), {ImageRole});
            });
        }
        return {};
    }
    default: return {};
    }
}

bool ProductGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && _more;
}

void ProductGridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !_products || !_more)
        return;
    _more = false; // the holder's next state refreshes the rows
    // Further pinned tiles need nothing from the holder, so the rows are renewed here at once, and
    // that refresh sets _more again.
    if (_products->isAll() && _products->pinnedProducts().size() > _pinnedShown) {
        _pinnedShown += ProductsCubit::shownStep;
        refresh();
        return;
    }
    _products->increaseProductsCount();
}
