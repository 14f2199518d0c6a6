#pragma once

#include <QFuture>
#include <functional>

#include "core/cubit/home/invoice/pay_cubit_hooks.h"
#include "core/helpers/geidea/card_purchase_result.h"

// Checkout's card charge on top of the terminal's purchase: an approval or a
// decline is the terminal's reply; a purchase that may have charged without
// an answer read (time-out, dropped link, garbled answer) is a reply whose
// answer is unknown; one that cannot have charged fails the future.
CardPurchase terminalPurchase(std::function<QFuture<CardPurchaseResult>(Money amount)> purchase);
