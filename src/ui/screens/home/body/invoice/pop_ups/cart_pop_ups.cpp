#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"

#include <QPointer>

#include "core/model/product.h"
#include "ui/screens/home/body/invoice/pop_ups/customer_sizes_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/options_pop_up.h"
#include "ui/screens/home/body/invoice/pop_ups/price_pop_up.h"

CartPrompts cartPopUps(QWidget *context)
{
    // The prompts outlive nothing: a context that is gone counts as dismissed.
    const QPointer<QWidget> guard(context);
    CartPrompts prompts;
    prompts.chooseOptions = [guard](const Product &product, const std::optional<Product> &lineProduct) {
        if (!guard)
            return QtFuture::makeReadyFuture(std::optional<Product>{});
        return chooseOptions(guard.data(), product, lineProduct);
    };
    prompts.customerSizes = [guard] {
        if (!guard)
            return QtFuture::makeReadyFuture(std::optional<Size>{});
        return chooseCustomerSize(guard.data());
    };
    prompts.addPrice = [guard] {
        if (!guard)
            return QtFuture::makeReadyFuture(std::optional<double>{});
        return addPrice(guard.data());
    };
    return prompts;
}
