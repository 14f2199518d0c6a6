#pragma once

#include <QFuture>
#include <QString>

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"

class QWidget;
class Session;

// The cart's pop-ups opened over the context's window, with the holders
// found above the context at the moment each opens: the options pop-up
// (UnitCubit, PayCubit), the measurement sets of the cart customer for a
// made-to-measure product (InvoiceCubit) and the price pop-up.
CartPrompts cartPopUps(Session &session, QWidget *context);

// A yes/cancel question titled by a locale key, with the text (already
// translated) centred and wrapped onto as many lines as it needs. True only for "yes".
QFuture<bool> confirmDialog(QWidget *context, const QString &titleKey, const QString &text);
