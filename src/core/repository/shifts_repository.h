#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/dto/close_shift.h"
#include "core/dto/open_shift.h"
#include "core/model/payments.h"
#include "core/model/today_sales/today_sales.h"
#include "core/repository/storage_keys.h"

class QObject;

class Session;

// Opens and closes the cashier's shift on the back office and keeps the open
// shift's running totals under the local key "sales". Holds no state of its
// own; the session's turns (Session::runs) refuse a second opening or
// closing while one is on its way. Notices go to the given screen context.
class ShiftsRepository
{
public:
    // Works for the session: its store keeps the totals, its user the shift.
    explicit ShiftsRepository(Session &session) : _session(&session) {}

    static inline const QString salesKey = StorageKeys::sales;
    static inline const QString serverTrouble = QStringLiteral("Our server is having some troubles, Try again later");
    // The method id of cash payments.
    static inline const QString cashMethodId = QStringLiteral("2");

    bool isOpeningShift() const;
    bool isClosingShift() const;

    // GET "/app/report-today-sales". A report is returned, and stored unless
    // the session's shift changed meanwhile (a sign-out); a
    // refusal ("status" 0) or an unexpected status shows a notice and gives
    // none, leaving the stored totals. Failures of the call (and a report
    // without readable totals) reach the caller.
    QFuture<std::optional<Sales>> getSales(const QObject *context, qint64 employeeId, qint64 shiftId) const;
    // Stores the totals; a failed write is logged and dropped.
    void saveSales(const Sales &sales) const;
    // The stored totals, or none. Unreadable stored totals throw DataFormatError.
    std::optional<Sales> getCachedSales() const;
    // After a finished sale: adds it to the stored totals (nothing stored:
    // nothing happens). Cash is what the cash lines brought in less any
    // change handed back.
    void updateSales(const QList<Payments> &payments, Money saleTotal) const;

    // POST "/app/shift". Gives true when the back office opened the shift:
    // the signed-in user then holds the new shift id and is stored, the
    // order counter starts again, onOpened has run (the open-shift dialog
    // closes itself there) and the new shift's totals have been loaded (a
    // failure of that last step is only shown). Gives false when refused at
    // once (a request already on its way: "openingShift"; a negative amount)
    // or when the back office did not open the shift.
    QFuture<bool> openShift(const QObject *context, const OpenShiftDTO &dto, std::function<void()> onOpened = {}) const;
    // POST "/app/close-shift"; true when the back office closed the shift,
    // which the signed-in session and its stored record then no longer hold.
    QFuture<bool> closeShift(const QObject *context, const CloseShiftDTO &dto) const;

private:
    Session *_session;
};
