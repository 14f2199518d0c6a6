#include "ui/screens/home/widgets/checkout_close_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "base/log.h"
#include "ui/helper/app_toast.h"

CheckoutCloseGuard::CheckoutCloseGuard(QWidget *scope, std::function<bool()> running)
    : QObject(scope), _scope(scope), _running(std::move(running))
{
    // The window may change as the scope is put in place, so the close is
    // watched where it is delivered rather than on one window.
    QCoreApplication::instance()->installEventFilter(this);
}

bool CheckoutCloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close || !_scope || watched != _scope->window() || !_running || !_running())
        return false;
    qCInfo(lcApp) << "the window stays open: a sale is being saved";
    event->ignore();
    AppToast::toast(refusedNotice, _scope);
    return true;
}
