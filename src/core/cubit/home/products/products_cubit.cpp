#include "core/cubit/home/products/products_cubit.h"

#include <QFuture>

ProductsCubit::ProductsCubit(QObject *parent)
    : Cubit(QStringLiteral("ProductsCubit"), QStringLiteral("ProductsInitial"), parent)
{
}

QFuture<void> ProductsCubit::init(bool same)
{
    Q_UNUSED(same)
    emitState(QStringLiteral("Init"));
    return QtFuture::makeReadyFuture();
}
