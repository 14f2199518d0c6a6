#pragma once

#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/helpers/invoice/receipt_data.h"
#include "core/model/invoice.h"

// A sale the checkout has recorded, on its way to the paper: what PayCubit
// holds while it announces "SaleCompleted". The printing listener reads it
// then and there; the checkout clears the cart only after its printing.
class CompletedSale
{
public:
    CompletedSale(Invoice sale, ReceiptData receipt, QWidget *window)
        : sale(std::move(sale)), receipt(std::move(receipt)), window(window)
    {
    }

    Invoice sale;
    // What its receipt reads of the till (start-up data, the cart's
    // customers and customer, the first pay row, the order type, the user,
    // the logo), taken as the sale completed: the cart is cleared after.
    ReceiptData receipt;
    // The window the checkout ran in: the dialogs of its printing open over it.
    QPointer<QWidget> window;

    // The listener that prints the sale hands over its printing (the
    // after-payment preview included): the cart is cleared and the checkout
    // announces its success once that ends. Unclaimed, it goes on at once.
    void printUntil(QFuture<void> printed) const { *_printed = std::move(printed); }
    const std::optional<QFuture<void>> &printing() const { return *_printed; }

private:
    std::shared_ptr<std::optional<QFuture<void>>> _printed = std::make_shared<std::optional<QFuture<void>>>();
};
