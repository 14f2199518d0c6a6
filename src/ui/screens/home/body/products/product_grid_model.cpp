#include "ui/screens/home/body/products/product_grid_model.h"

#include <QSet>
#include <QUrl>

#include "core/cubit/home/products/products_cubit.h"
#include "core/helpers/app_name.h"
#include "core/session/session.h"
#include "ui/widgets/network_image_cache.h"

ProductGridModel::ProductGridModel(const Session &session, ProductsCubit *products, QObject *parent)
    : QAbstractListModel(parent), _session(session), _products(products)
{
    refresh();
}

void ProductGridModel::refresh()
{
    beginResetModel();
    _rows.clear();
    _more = false;
    if (const ProductsCubit *c = _products) {
        const ProductCatalogue &all = c->catalogue();
        if (c->isAll()) {
            _rows = c->pinnedProducts();
            const QList<qsizetype> &searched = c->searchedProducts();
            int shown = 0;
            qsizetype i = 0;
            for (; i < searched.size() && shown < c->shownCount(); ++i) {
                if (all.pinnedAt(searched[i]))
                    continue;
                _rows.append(searched[i]);
                ++shown;
            }
            // More tiles to show, or more pages to load.
            _more = shown < searched.size() - c->pinnedProducts().size()
                || (c->totalCount() && all.size() < *c->totalCount() && !c->isLoadingPage());
        } else {
            _rows = c->searchedCategoryProducts();
        }
    }
    endResetModel();
}

void ProductGridModel::pricesChanged()
{
    if (!_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_rows.size()) - 1), {PriceRole, Qt::DisplayRole});
}

int ProductGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

const Product *ProductGridModel::productAt(int row) const
{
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
    case PriceRole: return p->price();
    case PinnedRole: return p->pinned;
    case ImageRole: {
        if (!p->image || p->image->isEmpty())
            return {};
        const QString &address = *p->image;
        const auto it = _images.constFind(address);
        if (it != _images.constEnd())
            return *it;
        // Only tiles that are drawn ask for their picture.
        if (!_requested.contains(address)) {
            _requested.insert(address);
            auto *self = const_cast<ProductGridModel *>(this);
            NetworkImageCache::instance().fetch(QUrl(address), self, [self, address](const QImage &image) {
                self->_images.insert(address, image);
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
    _products->increaseProductsCount();
}
