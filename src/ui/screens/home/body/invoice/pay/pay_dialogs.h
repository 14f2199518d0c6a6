#pragma once

#include <QFuture>

class QWidget;
class Session;

// The pay dialog over the home screen; completes when it closes.
QFuture<void> pay(Session &session, QWidget *context);
// The quick-pay dialog; cashFirst puts the cash row first.
QFuture<void> quickPay(Session &session, QWidget *context, bool cashFirst);
