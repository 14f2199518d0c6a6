/*
 * Keeps the state behind the home screen and its drawer: the body shown, the stored switches, the
 * receipt options being edited, the held sales totals and the closing of a shift. Calls change a
 * field, read or write through the session's store or a repository, then emit a named state for
 * listeners. Warnings, dialogs, printing and reloads leave through the hooks, which are tested
 * before use because they may be unset. A close runs closeShift, sendClose, then closedShift, with
 * _closing barring a second one; the reloads are barred per kind by _running.
 */
#include "core/cubit/home/drawer/drawer_cubit.h"
#include "base/future_anchor.h"
#include "core/session/session.h"
#include "core/pricing/input_bounds.h"

#include <QCoreApplication>
#include <QPromise>
#include <QWidget>
#include <cmath>
#include <QPointer>
#include <QFuture>

#include "core/dto/close_shift.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/repository/settings_repository.h"
#include "core/repository/shifts_repository.h"
#include "core/repository/storage_keys.h"
#include "core/repository/user_repository.h"
#include "base/log.h"

namespace {

// A stored switch; an unreadable value shows its default.
bool storedSwitch(const LocalStore &store, const QString &key, bool fallback)
{
    try {
        return store.getBool(key, fallback);
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "switch" << key << "unreadable:" << e.what();
        return fallback;
    }
}

} // namespace

DrawerCubit::DrawerCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("DrawerCubit"), QStringLiteral("DrawerInitial"), parent), _session(session), _shifts(session)
{
    namespace Keys = StorageKeys;
    namespace Defaults = StorageKeys::Defaults;
    reloadFillPayMode();
    // Each switch is read on its own, so one unreadable value costs only that switch its stored
    // setting.
    _sounds = storedSwitch(_session.store(), Keys::sounds, Defaults::sounds);
    _customerPOV = storedSwitch(_session.store(), Keys::customerPov, Defaults::customerPov);
    _geidea = storedSwitch(_session.store(), Keys::geideaOption, Defaults::geideaOption);
    _openDrawer = storedSwitch(_session.store(), Keys::openDrawer, Defaults::openDrawer);
    _tables = storedSwitch(_session.store(), Keys::tablesOption, Defaults::tablesOption);
    _charity = storedSwitch(_session.store(), Keys::charity, Defaults::charity);
    // Fourteen entries, matching the index range toggleInvoiceSettingsSwitch accepts.
    _invoiceSettings = QList<bool>(14, false);
    InvoiceRepository invoices(_session);
    _paperSize = invoices.getPaperSize();
    try {
        // Held as text because the settings screen edits it; printCountOf turns it back into a
        // number on saving.
        _printCount = QString::number(invoices.getPrintCount());
    } catch (const std::exception &) {
        _printCount = QStringLiteral("1");
    }
    // Totals from the last run are available before refreshSales answers. If they cannot be read,
    // _sales stays empty and a close has nothing to print.
    try {
        _sales = _shifts.getCachedSales();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "stored day's sales unreadable:" << e.what();
    }
}

void DrawerCubit::setHooks(DrawerHooks hooks)
{
    _hooks = std::move(hooks);
}

void DrawerCubit::init()
{
    // Listeners see "GetInvoiceSettings" before "Init", since getInvoiceSettings emits its own
    // state.
    _paperSize = InvoiceRepository(_session).getPaperSize();
    getInvoiceSettings();
    emitState(QStringLiteral("Init"));
}

void DrawerCubit::getInvoiceSettings()
{
    try {
        _invoiceSettings = InvoiceRepository(_session).getInvoiceSettings();
    } catch (const std::exception &e) {
        // An unreadable list keeps every switch off rather than failing the screen.
        _invoiceSettings = QList<bool>(14, false);
        addError(QString::fromUtf8(e.what()));
    }
    emitState(QStringLiteral("GetInvoiceSettings"));
}

void DrawerCubit::toast(const QString &key)
{
    if (_hooks.toast)
        _hooks.toast(key);
}

// `field` refers to one of the members, so the flip is visible at once. A refused save does not
// undo it: the user gets a notice, and the state is emitted either way.
void DrawerCubit::toggle(bool &field, const QString &key, const QString &state)
{
    field = !field;
    if (!_session.store().saveData(key, field))
        toast(QStringLiteral("settingsNotSaved"));
    emitState(state);
}

void DrawerCubit::toggleSoundsSwitch()
{
    toggle(_sounds, StorageKeys::sounds, QStringLiteral("ToggleSoundsSwitch"));
}

// Unlike the other switches, this one is read again whenever changeScreen shows the sales body, so
// the stored value then replaces the one held here.
void DrawerCubit::toggleFullPayModeSwitch()
{
    toggle(_fillPayMode, StorageKeys::fillPayMode, QStringLiteral("ToggleFullPayModeSwitch"));
}

void DrawerCubit::toggleCustomerPOVSwitch()
{
    toggle(_customerPOV, StorageKeys::customerPov, QStringLiteral("ToggleCustomerPOVSwitch"));
}

void DrawerCubit::toggleGeideaOption()
{
    toggle(_geidea, StorageKeys::geideaOption, QStringLiteral("ToggleGiedeaOptionSwitch"));
}

void DrawerCubit::toggleOpenDrawer()
{
    toggle(_openDrawer, StorageKeys::openDrawer, QStringLiteral("ToggleOpenDrawerSwitch"));
}

void DrawerCubit::toggleTables()
{
    toggle(_tables, StorageKeys::tablesOption, QStringLiteral("ToggleTablesSwitch"));
}

void DrawerCubit::toggleCharity()
{
    toggle(_charity, StorageKeys::charity, QStringLiteral("ToggleCharitySwitch"));
}

void DrawerCubit::toggleInvoiceSettingsSwitch(int index)
{
    if (index < 0 || index >= 14)
        return;
    // A stored list may be shorter than 14. With 10 entries and index 12, four false entries are
    // added and entry 12 then becomes true.
    while (_invoiceSettings.size() < 14)
        _invoiceSettings.append(false);
    _invoiceSettings[index] = !_invoiceSettings[index];
    emitState(QStringLiteral("ToggleInvoiceSettingsSwitches"));
}

void DrawerCubit::changePaperSize(PaperSize size)
{
    _paperSize = size;
    if (!InvoiceRepository(_session).savePaperSize(size))
        toast(QStringLiteral("settingsNotSaved"));
    emitState(QStringLiteral("ToggleInvoiceSettingsSwitches"));
}

void DrawerCubit::changePaperSize(const QString &label)
{
    // An unknown label falls back to the current size, which is simply stored again.
    changePaperSize(PaperSizeEx::fromLabel(label).value_or(_paperSize));
}

// " 3 " gives 3, while "", "0", "-2" and "2.5" all give 1, as does a number too large for 64 bits.
qint64 DrawerCubit::printCountOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // No copy at all would report a printed sale that never was.
    return ok && n >= 1 ? n : 1;
}

bool DrawerCubit::saveInvoiceSettings()
{
    InvoiceRepository invoices(_session);
    // The && stops at the first refusal: when the switches are not stored, the copy count is not
    // written either.
    const bool stored = invoices.saveInvoiceSettings(_invoiceSettings) && invoices.savePrintCount(printCountOf(_printCount));
    toast(stored ? QStringLiteral("settingsSaved") : QStringLiteral("settingsNotSaved"));
    // After a refusal the screen stays, with the edits still in memory for another try.
    if (stored)
        changeScreen(homeBodyScreen, 0);
    return stored;
}

void DrawerCubit::reloadFillPayMode()
{
    try {
        _fillPayMode = SettingsRepository(_session.store()).fullPayMode();
    } catch (const std::exception &) {
        _fillPayMode = false;
    }
}

bool DrawerCubit::changeScreen(int screen, int drawerItem)
{
    if (screen < 0 || screen >= screenCount)
        return false;
    // Checked here, where the screen is chosen, not only where its entry is drawn.
    const UserSettings rights = _session.rights();
    // Each guarded screen is tied to its own right; the others pass. Without canAddNewProduct,
    // screen 6 is refused and both indexes keep their values.
    const bool refused = (screen == addCustomerScreen && !rights.mayAddCustomers)
        || (screen == addProductScreen && !rights.canAddNewProduct) || (screen == addExpensesScreen && !rights.canAddExpenses);
    if (refused) {
        if (_hooks.noAccess)
            _hooks.noAccess();
        return false;
    }
    if (screen == homeBodyScreen)
        reloadFillPayMode();
    // Both indexes are set before the state goes out, so a listener never reads a new screen with
    // the old drawer entry.
    _selectedIndex = drawerItem;
    _screenIndex = screen;
    emitState(QStringLiteral("ChangeScreen"));
    return true;
}

QFuture<void> DrawerCubit::todaysSales()
{
    // Guarded by the close-shift right, because the view that opens offers the close action.
    if (!_session.rights().allowCloseShift) {
        if (_hooks.noAccess)
            _hooks.noAccess();
        return QtFuture::makeReadyFuture();
    }
    try {
        // Reads only what is cached on this machine; fetching new totals is left to refreshSales.
        _sales = _shifts.getCachedSales();
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "stored day's sales unreadable:" << e.what();
        // Older totals must not pass for the ones just asked for, so none are shown.
        _sales.reset();
    }
    emitState(QStringLiteral("TodaySales"));
    return _hooks.showTodaysSales ? _hooks.showTodaysSales() : QtFuture::makeReadyFuture();
}

QFuture<void> DrawerCubit::refreshSales(const QWidget *context)
{
    const auto &session = _session.user;
    // Without a signed-in user or an open shift there is nothing to ask for, and the future
    // completes with no state emitted.
    if (!session || !session->user || !session->user->id || !session->user->shiftId)
        return QtFuture::makeReadyFuture();
    return _shifts
        .getSales(context, *session->user->id, *session->user->shiftId)
        .then(QtFuture::Launch::Sync, whileAlive(this, [this](QFuture<std::optional<Sales>> f) {
            try {
                // A failed request throws from result() before the assignment, which is how the
                // held totals survive. An empty reply does replace them.
                _sales = f.result();
                emitState(QStringLiteral("TodaySales"));
            } catch (const std::exception &e) {
                // The totals held stay; the cashier still sees the last report.
                qCWarning(lcNetwork) << "day's sales not refreshed:" << e.what();
            }
        }));
}

QFuture<bool> DrawerCubit::closeShift(const QWidget *context)
{
    // The right is checked where the close runs, not only where its button is.
    if (!_session.rights().allowCloseShift) {
        if (_hooks.noAccess)
            _hooks.noAccess();
        return QtFuture::makeReadyFuture(false);
    }
    // Also true while the queued-sales question is open, so a second press neither asks nor sends
    // again.
    if (_closing)
        return QtFuture::makeReadyFuture(false);
    if (!MyConnectivity::instance().isOnline()) {
        toast(QStringLiteral("networkError"));
        return QtFuture::makeReadyFuture(false);
    }
    if (_closeCash.trimmed().isEmpty()) {
        toast(QStringLiteral("closeBoxEmpty"));
        return QtFuture::makeReadyFuture(false);
    }
    bool ok = false;
    const double cash = _closeCash.trimmed().toDouble(&ok);
    if (!ok || !InputBounds::amount(cash) || cash < 0) {
        toast(QStringLiteral("closeBoxInvalid"));
        return QtFuture::makeReadyFuture(false);
    }
    qsizetype queued = 0;
    try {
        queued = InvoiceRepository(_session).queuedForSignedInStore();
    } catch (const std::exception &e) {
        // A queue that cannot be read may hold sales: never close past it.
        qCWarning(lcStore) << "offline queue unreadable:" << e.what();
        toast(QStringLiteral("invoicesNotSynced"));
        return QtFuture::makeReadyFuture(false);
    }
    if (queued == 0)
        return sendClose(context, cash);
    // With nobody to ask, queued sales count as a refusal.
    if (!_hooks.confirmQueuedClose) {
        toast(QStringLiteral("invoicesNotSynced"));
        return QtFuture::makeReadyFuture(false);
    }
    // The widget may be destroyed while the question is open; the guarded pointer then hands
    // sendClose a null instead of a dangling address.
    QPointer<const QWidget> where(context);
    _closing = true;
    // `cash` is captured by value, so the amount checked above is the one sent even if the text
    // changes meanwhile. The handler itself returns a future, which unwrap() flattens into the
    // caller's.
    return _hooks.confirmQueuedClose(queued)
        .then(QtFuture::Launch::Sync, whileAlive(this, [this, where, cash](QFuture<bool> answer) -> QFuture<bool> {
                  _closing = false;
                  if (!answer.result())
                      return QtFuture::makeReadyFuture(false);
                  return sendClose(where, cash);
              }))
        .unwrap();
}

QFuture<bool> DrawerCubit::sendClose(const QWidget *context, double cash)
{
    const auto &session = _session.user;
    CloseShiftDTO dto;
    dto.closeCash = cash;
    if (session && session->user) {
        dto.shiftId = session->user->shiftId.value_or(0);
        dto.employeeId = session->user->id.value_or(0);
    }
    // With no account chosen the field carries the word "null", not an empty string; account 7 is
    // sent as "7".
    dto.accountId = _closeAccount ? QString::number(*_closeAccount) : QStringLiteral("null");
    dto.info = _sales;
    // Set before the state is emitted, so a listener calling isClosingShift() already gets true.
    _closing = true;
    emitState(QStringLiteral("CloseShiftLoading"));
    // Shared because QPromise cannot be copied, and both the reply handler and the printing step
    // after it need to hold it.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    _shifts.closeShift(context, dto).then(QtFuture::Launch::Sync, whileAlive(this, [this, promise](QFuture<bool> reply) {
        bool closed = false;
        try {
            // A request that failed throws here and leaves `closed` false, so it takes the same
            // path as a refusal.
            closed = reply.result();
        } catch (const std::exception &e) {
            qCWarning(lcNetwork) << "shift close failed:" << e.what();
        }
        closedShift(closed, promise);
    }));
    return promise->future();
}

void DrawerCubit::closedShift(bool closed, const std::shared_ptr<QPromise<bool>> &promise)
{
    {
        _closing = false;
        if (!closed) {
            emitState(QStringLiteral("CloseShiftFailed"));
            promise->addResult(false);
            promise->finish();
            return;
        }
        // The repository has forgotten the shift on this machine.
        emitState(QStringLiteral("CloseShiftDone"));
        // Printing can outlast this object, hence the guarded pointer. The promise is completed
        // even then, so whoever waits on the close still gets true.
        const auto finish = [self = QPointer<DrawerCubit>(this), promise] {
            if (self && self->_hooks.shiftClosed)
                self->_hooks.shiftClosed();
            promise->addResult(true);
            promise->finish();
        };
        if (_hooks.printTodaysSales && _sales) {
            // shiftClosed waits for the report. Taking the QFuture rather than a plain value makes
            // the handler run even when printing fails with an exception.
            _hooks.printTodaysSales(*_sales).then(QtFuture::Launch::Sync, [finish](QFuture<void>) { finish(); });
            return;
        }
        finish();
    }
}

QFuture<void> DrawerCubit::updateDate()
{
    // The loading state's name doubles as the key in _running, so it must match the text
    // updatingData() looks up.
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
    // One reload at a time: kept apart from the state, which other work
    // (a screen change, the receipt switches read at its end) moves on.
    if (_running.contains(loading))
        return QtFuture::makeReadyFuture();
    _running.insert(loading);
    emitState(loading);
    // A copy, so the later handler does not depend on the hooks staying as they are.
    auto toast = _hooks.toast;
    if (!MyConnectivity::instance().isOnline() || !work) {
        if (toast)
            toast(QStringLiteral("networkError"));
        // Removed before the state goes out, so a listener asking whether the reload still runs
        // gets false. "Complete" is emitted here too, or screens would keep waiting after the
        // loading state.
        _running.remove(loading);
        emitState(complete);
        return QtFuture::makeReadyFuture();
    }
    const auto end = [this, loading, complete] {
        _running.remove(loading);
        emitState(complete);
    };
    return work()
        .then(futureAnchor(), whileAlive(this, [toast, doneKey, end](QFuture<void> done) {
                  bool failed = false;
                  try {
                      // The work has already finished, so this does not block; it only rethrows a
                      // stored exception.
                      done.waitForFinished();
                  } catch (...) {
                      failed = true;
                  }
                  // A failed reload gets no success notice but still ends with the complete state.
                  if (toast && !failed)
                      toast(doneKey);
                  end();
              }))
        .onCanceled(futureAnchor(), whileAlive(this, end)); // work dropped unfinished: the reload ends all the same
}
