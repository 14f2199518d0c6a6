#pragma once

#include <QFuture>
#include <QList>

#include "core/cubit/cubit.h"
#include "core/model/product.h"

// The products pane's state: the catalogue, its categories and the search.
class ProductsCubit : public Cubit
{
    Q_OBJECT
public:
    explicit ProductsCubit(QObject *parent = nullptr);

    // Takes the catalogue from the local caches for a user of the same site,
    // else from the back office.
    QFuture<void> init(bool same = true);

    // Every loaded product, in catalogue order.
    const QList<Product> &products() const { return _products; }

private:
    QList<Product> _products;
};
