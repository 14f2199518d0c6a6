#pragma once

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"

class QWidget;

// The cart's pop-ups (options, measurements, price) opened over the context's
// window, with the context's UnitCubit and InvoiceCubit.
CartPrompts cartPopUps(QWidget *context);
