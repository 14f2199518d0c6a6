#include "core/cubit/home/drawer/drawer_cubit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QFuture>

#include "core/network/my_connectivity.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/settings_repository.h"
#include "core/utils/log.h"

DrawerCubit::DrawerCubit(QObject *parent)
    : Cubit(QStringLiteral("DrawerCubit"), QStringLiteral("DrawerInitial"), parent)
{
    reloadFillPayMode();
}

void DrawerCubit::setHooks(DrawerHooks hooks)
{
    _hooks = std::move(hooks);
}

void DrawerCubit::init()
{
    InvoiceRepository invoices;
    _paperSize = invoices.getPaperSize();
    try {
        _invoiceSettings = invoices.getInvoiceSettings();
    } catch (const std::exception &e) {
        // An unreadable list keeps every switch off rather than failing the screen.
        _invoiceSettings = QList<bool>(14, false);
        addError(QString::fromUtf8(e.what()));
    }
}

void DrawerCubit::reloadFillPayMode()
{
    try {
        _fillPayMode = SettingsRepository().fullPayMode();
    } catch (const std::exception &) {
        _fillPayMode = false;
    }
}

bool DrawerCubit::changeScreen(int screen, int drawerItem)
{
    if (screen < 0 || screen >= screenCount)
        return false;
    // Checked here, where the screen is chosen, not only where its entry is drawn.
    const UserSettings rights = InitDataRepository::currentRights();
    const bool refused = (screen == addCustomerScreen && !rights.mayAddCustomers)
        || (screen == addProductScreen && !rights.canAddNewProduct) || (screen == addExpensesScreen && !rights.canAddExpenses);
    if (refused) {
        if (_hooks.noAccess)
            _hooks.noAccess();
        return false;
    }
    if (screen == homeBodyScreen)
        reloadFillPayMode();
    _selectedIndex = drawerItem;
    _screenIndex = screen;
    emitState(QStringLiteral("ChangeScreen"));
    return true;
}

QFuture<void> DrawerCubit::todaysSales()
{
    if (!InitDataRepository::currentRights().allowCloseShift) {
        if (_hooks.noAccess)
            _hooks.noAccess();
        return QtFuture::makeReadyFuture();
    }
    return _hooks.showTodaysSales ? _hooks.showTodaysSales() : QtFuture::makeReadyFuture();
}

QFuture<void> DrawerCubit::updateDate()
{
    return reload(QStringLiteral("UpdateDataLoading"), QStringLiteral("UpdateDataComplete"),
                  QStringLiteral("data_updated"), _hooks.reloadStoreData);
}

QFuture<void> DrawerCubit::updateProducts()
{
    return reload(QStringLiteral("UpdateProductsLoading"), QStringLiteral("UpdateProductsComplete"),
                  QStringLiteral("products_updated"), _hooks.reloadProducts);
}

QFuture<void> DrawerCubit::reload(const QString &loading, const QString &complete, const QString &doneKey,
                                  const std::function<QFuture<void>()> &work)
{
    if (state() == loading)
        return QtFuture::makeReadyFuture(); // one reload at a time
    emitState(loading);
    auto toast = _hooks.toast;
    if (!MyConnectivity::instance().isOnline() || !work) {
        if (toast)
            toast(QStringLiteral("networkError"));
        emitState(complete);
        return QtFuture::makeReadyFuture();
    }
    return work().then(qApp, [self = QPointer<DrawerCubit>(this), toast, doneKey, complete](QFuture<void> done) {
        bool failed = false;
        try {
            done.waitForFinished();
        } catch (...) {
            failed = true;
        }
        if (!self)
            return;
        if (toast && !failed)
            toast(doneKey);
        self->emitState(complete);
    });
}
