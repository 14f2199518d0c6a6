#pragma once

#include <QFuture>

class QWidget;

// The pay dialog over the home screen; completes when it closes.
QFuture<void> pay(QWidget *context);
// The quick-pay dialog; cashFirst puts the cash row first.
QFuture<void> quickPay(QWidget *context, bool cashFirst);
