#pragma once

#include <QFuture>
#include <QString>
#include <functional>

#include "core/cubit/cubit.h"
#include "core/enums/paper_size.h"
#include <QList>

// What the drawer's holder needs of the screens and of its neighbours: the
// no-access warning, short notices, and the reloads it starts.
struct DrawerHooks
{
    std::function<void()> noAccess;
    // A short notice with a locale key ("data_updated", "networkError", ...).
    std::function<void(const QString &key)> toast;
    // Reloads start-up data, charities, payment set-up, customers and invoice settings.
    std::function<QFuture<void>()> reloadStoreData;
    // Reloads the catalogue from page 1, categories, tables and sections.
    std::function<QFuture<void>()> reloadProducts;
    // Shows the shift's sales with the close-shift action.
    std::function<QFuture<void>()> showTodaysSales;
};

// Which body the home screen shows (the sales screen or a back-office
// screen), which drawer entry is highlighted, and the full-pay layout switch.
//
// States: "DrawerInitial", "ChangeScreen", "UpdateDataLoading",
// "UpdateDataComplete", "UpdateProductsLoading", "UpdateProductsComplete".
class DrawerCubit : public Cubit
{
    Q_OBJECT
public:
    // The body screens, in the order of the home screen's list.
    enum Screen {
        homeBodyScreen = 0,
        appSettingsScreen = 1,
        invoiceSettingsScreen = 2,
        addCustomerScreen = 3,
        printersScreen = 4,
        changePasswordScreen = 5,
        addProductScreen = 6,
        addExpensesScreen = 7,
        screenCount = 8
    };

    explicit DrawerCubit(QObject *parent = nullptr);

    void setHooks(DrawerHooks hooks);
    // Reloads the stored paper size and invoice switches.
    void init();

    int screenIndex() const { return _screenIndex; }
    int selectedIndex() const { return _selectedIndex; }
    bool fillPayMode() const { return _fillPayMode; }
    PaperSize paperSize() const { return _paperSize; }
    const QList<bool> &invoiceSettings() const { return _invoiceSettings; }
    // Re-reads the full-pay switch (after the settings screen changed it).
    void reloadFillPayMode();

    // The phone the add-customer screen starts from.
    const QString &customerPhone() const { return _customerPhone; }
    void setCustomerPhone(const QString &phone) { _customerPhone = phone; }

    // Shows a body screen. The guarded screens (add customer, add product,
    // add expenses) are refused with the no-access warning when the cashier
    // lacks the right; false then.
    bool changeScreen(int screen, int drawerItem);
    QFuture<void> todaysSales();
    QFuture<void> updateDate();
    QFuture<void> updateProducts();

private:
    QFuture<void> reload(const QString &loading, const QString &complete, const QString &doneKey,
                         const std::function<QFuture<void>()> &work);

    DrawerHooks _hooks;
    int _screenIndex = homeBodyScreen;
    int _selectedIndex = 0;
    bool _fillPayMode = false;
    PaperSize _paperSize = PaperSize::mm58;
    QList<bool> _invoiceSettings;
    QString _customerPhone;
};
