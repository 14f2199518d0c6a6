#pragma once

// How the invoice discount is entered in the pay dialog. Never stored or sent.
enum class DiscountType { amount, rate };
