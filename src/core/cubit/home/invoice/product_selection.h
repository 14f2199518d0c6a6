#pragma once

#include <QFuture>
#include <memory>
#include <optional>

#include "core/model/product.h"

class CartHost;
class InvoiceCubit;

// One product on its way into the cart: a copy of it that the pop-ups
// complete (options, measurements, a price) before it becomes a line or
// counts an equal line once more. Part of InvoiceCubit, whose selectProduct
// says what it promises.
class ProductSelection
{
public:
    // `cart` is read through its public face and bounds the replies' lifetime.
    ProductSelection(InvoiceCubit &cart, CartHost &host) : _cart(cart), _host(host) {}

    QFuture<void> start(const std::optional<Product> &product, bool scaleProd, std::optional<qsizetype> specificIdx);

private:
    struct Run;
    void askOptions(const std::shared_ptr<Run> &run);
    void askSize(const std::shared_ptr<Run> &run);
    void countOrAskPrice(const std::shared_ptr<Run> &run);
    void addLine(const std::shared_ptr<Run> &run);

    InvoiceCubit &_cart;
    CartHost &_host;
};
