#include "ui/screens/home/body/invoice/pay/pay_dialogs.h"

#include <QFuture>

QFuture<void> pay(QWidget *context)
{
    Q_UNUSED(context)
    return QtFuture::makeReadyFuture();
}

QFuture<void> quickPay(QWidget *context, bool cashFirst)
{
    Q_UNUSED(context)
    Q_UNUSED(cashFirst)
    return QtFuture::makeReadyFuture();
}
