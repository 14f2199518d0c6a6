#pragma once

#include <QDir>
#include <QWidget>

#include "../shell/shell_fixture.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "core/session/session.h"

// A window that provides the cart's holder to what it holds, as the home
// screen does, for a session of its own over the test's store.
class CartPage : public QWidget, public BlocProviderScope
{
    Session _session; // first: the holder below is handed it

public:
    explicit CartPage(LocalStore &store) : _session(store) { resize(1100, 600); }
    Cubit *provide(const QMetaObject &type) override
    {
        return type.className() == InvoiceCubit::staticMetaObject.className() ? &cubit : nullptr;
    }
    Session &session() { return _session; }

    InvoiceCubit cubit{_session};
};

// Saves a picture of a widget when ZORVI_SCREENSHOT_DIR is set.
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QByteArray dir = qgetenv("ZORVI_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    widget->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}
