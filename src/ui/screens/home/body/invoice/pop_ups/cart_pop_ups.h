#pragma once

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"

class QWidget;

// The cart's pop-ups opened over the context's window, with the holders
// found above the context at the moment each opens: the options pop-up
// (UnitCubit, PayCubit) and the price pop-up. The measurement sets of
// made-to-measure products are not provided here yet.
CartPrompts cartPopUps(QWidget *context);
