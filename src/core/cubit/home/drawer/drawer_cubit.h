#pragma once

#include "core/session/session.h"
#include <QFuture>
#include <QPromise>
#include <memory>
#include <QString>
#include <functional>

#include "core/cubit/cubit.h"
#include "core/enums/paper_size.h"
#include "core/model/today_sales/today_sales.h"
#include "core/repository/shifts_repository.h"
#include <QList>
#include <QSet>
#include <optional>

class QWidget;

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
    // Sales of this store still wait in the offline queue: whether the
    // cashier closes the shift all the same (the count is shown).
    std::function<QFuture<bool>(qsizetype queued)> confirmQueuedClose;
    // Prints the day's sales (the payment holder's print routing).
    std::function<QFuture<void>(const Sales &sales)> printTodaysSales;
    // After a closed shift: the dialogs close and a new shift is asked for.
    std::function<void()> shiftClosed;
};

// Which body the home screen shows (the sales screen or a back-office
// screen), which drawer entry is highlighted, and the full-pay layout switch.
//
// It also keeps the settings screens' copies of the stored switches (each
// toggle stores at once; the parts that obey a switch read the store each
// time they act), the receipt switches and copy count being edited (stored
// by saveInvoiceSettings), and the day's sales with the shift closing.
//
// States: "DrawerInitial", "Init", "GetInvoiceSettings", "ChangeScreen",
// "ToggleSoundsSwitch", "ToggleFullPayModeSwitch", "ToggleCustomerPOVSwitch",
// "ToggleGiedeaOptionSwitch", "ToggleOpenDrawerSwitch", "ToggleTablesSwitch",
// "ToggleCharitySwitch", "ToggleInvoiceSettingsSwitches", "TodaySales",
// "CloseShiftLoading", "CloseShiftDone", "CloseShiftFailed",
// "UpdateDataLoading", "UpdateDataComplete", "UpdateProductsLoading",
// "UpdateProductsComplete".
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

    explicit DrawerCubit(Session &session, QObject *parent = nullptr);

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
    // Whether that reload still runs, whatever state was emitted meanwhile.
    bool updatingData() const { return _running.contains(QStringLiteral("UpdateDataLoading")); }
    bool updatingProducts() const { return _running.contains(QStringLiteral("UpdateProductsLoading")); }

    // ---- Stored switches (app settings) ----
    bool soundsSwitch() const { return _sounds; }
    bool customerPOVSwitch() const { return _customerPOV; }
    bool geideaOptionSwitch() const { return _geidea; }
    bool openDrawerSwitch() const { return _openDrawer; }
    bool tablesSwitch() const { return _tables; }
    bool charitySwitch() const { return _charity; }
    void toggleSoundsSwitch();
    void toggleFullPayModeSwitch();
    void toggleCustomerPOVSwitch();
    void toggleGeideaOption();
    void toggleOpenDrawer();
    void toggleTables();
    void toggleCharity();

    // ---- Receipt settings ----
    // Re-reads the stored receipt switches (GetInvoiceSettings).
    void getInvoiceSettings();
    // Flips one receipt switch in memory; stored by saveInvoiceSettings.
    void toggleInvoiceSettingsSwitch(int index);
    // Chooses and stores the paper size at once.
    void changePaperSize(PaperSize size);
    void changePaperSize(const QString &label);
    const QString &printCountText() const { return _printCount; }
    void setPrintCountText(const QString &text) { _printCount = text; }
    // The copies a count text stands for: a whole number of at least 1, else 1.
    static qint64 printCountOf(const QString &text);
    // Stores the receipt switches and the copy count, says "settingsSaved"
    // (or "settingsNotSaved" when the store refused) and shows the sales body.
    bool saveInvoiceSettings();

    // ---- Today's sales and shift closing ----
    const std::optional<Sales> &sales() const { return _sales; }
    // Loads the open shift's totals from the back office in the background;
    // TodaySales when they arrive (none after a refusal). A failed request
    // keeps the totals held.
    QFuture<void> refreshSales(const QWidget *context);
    const QString &closeCashText() const { return _closeCash; }
    void setCloseCashText(const QString &text) { _closeCash = text; }
    void setCloseAccountId(std::optional<qint64> id) { _closeAccount = id; }
    // Closes the signed-in cashier's shift with the counted cash: refused
    // without the right, offline ("networkError"), with no or an unreadable
    // cash text ("closeBoxEmpty", "closeBoxInvalid"), or while sales of this
    // store are queued unless the cashier confirms. On success the report
    // is printed, the stored user loses the shift and shiftClosed runs.
    // Completes with whether the shift was closed.
    QFuture<bool> closeShift(const QWidget *context);
    bool isClosingShift() const { return _closing; }

private:
    Session &_session;
    ShiftsRepository _shifts;
    QFuture<bool> sendClose(const QWidget *context, double cash);
    void closedShift(bool closed, const std::shared_ptr<QPromise<bool>> &promise);
    void toggle(bool &field, const QString &key, const QString &state);
    void toast(const QString &key);
    QFuture<void> reload(const QString &loading, const QString &complete, const QString &doneKey,
                         const std::function<QFuture<void>()> &work);

    DrawerHooks _hooks;
    int _screenIndex = homeBodyScreen;
    int _selectedIndex = 0;
    bool _fillPayMode = false;
    PaperSize _paperSize = PaperSize::mm58;
    QList<bool> _invoiceSettings;
    QString _customerPhone;
    bool _sounds = true;
    bool _customerPOV = false;
    bool _geidea = false;
    bool _openDrawer = false;
    bool _tables = false;
    bool _charity = false;
    QString _printCount = QStringLiteral("1");
    std::optional<Sales> _sales;
    QString _closeCash;
    std::optional<qint64> _closeAccount;
    bool _closing = false;
    QSet<QString> _running; // the loading states of the reloads under way
};
