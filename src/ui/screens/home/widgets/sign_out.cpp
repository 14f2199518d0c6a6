/*
 * Asks the cashier to confirm signing out, with the parked carts and waiting sales counted in the
 * question, and on a yes starts the logout through a cubit made just for it.
 */
#include "ui/screens/home/widgets/sign_out.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "core/cubit/auth/login/login_cubit.h"
#include "core/cubit/home/queue/offline_queue_cubit.h"
#include "core/repository/invoice_repository.h"
#include "core/session/session.h"
#include "core/utils/app_localizations.h"
#include "base/log.h"
#include "ui/screens/home/body/invoice/pop_ups/cart_pop_ups.h"

namespace {

// A count that cannot be read is shown as "?": the cashier is never told none.
QString parkedCarts(Session &session)
{
    try {
        InvoiceRepository repository(session);
        const qsizetype readable = repository.getPendingInvoices().size();
        // Carts that cannot be read count too: 3 readable and 1 unreadable give "4".
        return QString::number(readable + repository.unreadablePendingInvoices());
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the parked carts cannot be counted:" << e.what();
        return QStringLiteral("?");
    }
}

} // namespace

QFuture<bool> confirmSignOut(Session &session, OfflineQueueCubit &queue, QWidget *context)
{
    queue.refresh();
    const QString text = LocaleEx::tr(QStringLiteral("signOutConfirm")).arg(parkedCarts(session), queue.countText());
    // The widget may be gone when the cashier answers; logout() then gets null. The session is
    // kept as a plain pointer and has to outlive the dialog.
    QPointer<QWidget> ctx(context);
    return confirmDialog(context, QStringLiteral("logout"), text).then(futureAnchor(), [ctx, session = &session](bool yes) {
        if (!yes)
            return false;
        auto *login = new LoginCubit(*session);
        // Taking the future instead of its value lets this run after a failed logout too, so the
        // cubit is still closed and deleted. The result below does not wait for it.
        login->logout(ctx.data()).then(QtFuture::Launch::Sync, [login](QFuture<void>) {
            login->close();
            login->deleteLater();
        });
        return true;
    });
}
