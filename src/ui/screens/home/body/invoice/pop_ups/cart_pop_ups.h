#pragma once

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"

class QWidget;

// The cart's pop-ups opened over the context's window, with the holders
// found above the context at the moment each opens: the options pop-up
// (UnitCubit, PayCubit), the measurement sets of the cart customer for a
// made-to-measure product (InvoiceCubit) and the price pop-up.
CartPrompts cartPopUps(QWidget *context);
