#pragma once

#include <QPointer>
#include <QWidget>

#include "core/cubit/home/products/tables_cubit_hooks.h"

class Session;

// The restaurant's notices and dialogs as the main window gives them: desktop
// notifications, toasts, the menu-order dialog and the table-transfer dialog,
// over the context's window.
class AppTablesFeedback : public TablesFeedback
{
public:
    // The menu-order dialog works for `session`.
    explicit AppTablesFeedback(Session &session, const QWidget *context = nullptr)
        : _session(session), _context(context)
    {
    }

    void notification(const QString &title, const QString &body) override;
    void toast(const QString &key) override;
    void showOrder(const Order &order) override;
    QFuture<std::optional<Table>> chooseTable(const QWidget *context, const QList<Table> &free,
                                              const QList<Table> &all) override;

private:
    Session &_session;
    QPointer<const QWidget> _context;
};
