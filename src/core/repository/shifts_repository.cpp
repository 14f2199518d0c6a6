#include "core/repository/shifts_repository.h"
#include "base/future_anchor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QUrlQuery>
#include <QPointer>
#include <cmath>

#include "core/utils/feedback_bridge.h"
#include "core/model/json_number.h"
#include "core/network/api_paths.h"
#include "core/network/api_service.h"
#include "core/repository/local_store.h"
#include "core/repository/user_repository.h"
#include "core/session/session.h"
#include "base/log.h"

namespace {

// The reply's "status" when it is the given number.
bool statusIs(const Json &body, int value)
{
    if (!body.is_object())
        return false;
    const auto it = body.find("status");
    return it != body.end() && it->is_number() && it->get<double>() == value;
}

// Shows the reply's "message" when it is a text; a reply without one shows nothing.
void toastMessage(const Json &body, const QObject *context)
{
    if (!body.is_object())
        return;
    const auto it = body.find("message");
    if (it != body.end() && it->is_string() && !it->get<std::string>().empty())
        Feedback::toast(toQString(*it), context);
}

// A context that may be gone by the time the reply arrives.
class Context
{
public:
    explicit Context(const QObject *w) : _w(const_cast<QObject *>(w)) {}
    const QObject *get() const { return _w.data(); }

private:
    QPointer<QObject> _w;
};

// The order counter of the shift starts again with a new shift.
void resetOrderNo(LocalStore &store)
{
    if (!store.removeData(StorageKeys::orderNumber))
        qCWarning(lcStore) << "the order counter could not be reset";
}

} // namespace

bool ShiftsRepository::isOpeningShift() const { return _session->runs().shiftOpening.running(); }
bool ShiftsRepository::isClosingShift() const { return _session->runs().shiftClosing.running(); }

QFuture<std::optional<Sales>> ShiftsRepository::getSales(const QObject *context, qint64 employeeId, qint64 shiftId) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("shift_id"), QString::number(shiftId));
    query.addQueryItem(QStringLiteral("employee_id"), QString::number(employeeId));
    return _session->api().get(ApiPaths::todaySales(), query)
        .then(QtFuture::Launch::Sync, [self = *this, ctx = Context(context), signedIn = _session->shiftId()](QFuture<ApiReply> f) -> std::optional<Sales> {
            const ApiReply reply = f.result();
            if (reply.status != 200) {
                Feedback::toast(serverTrouble, ctx.get());
                return std::nullopt;
            }
            if (statusIs(reply.body, 0)) {
                toastMessage(reply.body, ctx.get());
                return std::nullopt;
            }
            const Json *report = reply.body->is_object() ? JsonRead::optObject(reply.body, "TodaySales") : nullptr;
            if (!report)
                throw DataFormatError("data format error: the today's sales report carries no totals");
            Sales sales = Sales::fromJson(*report);
            // The stored totals are the signed-in shift's: a reply that
            // comes after a sign-out (and perhaps another's sign-in) is not
            // written over them.
            if (self._session->shiftId() == signedIn)
                self.saveSales(sales);
            else
                qCInfo(lcStore) << "the totals asked for before a sign-out are not stored";
            return sales;
        });
}

void ShiftsRepository::saveSales(const Sales &sales) const
{
    try {
        if (!_session->store().saveData(salesKey, QString::fromStdString(sales.toJson().dump())))
            qCWarning(lcStore) << "the shift's totals could not be stored";
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the shift's totals could not be stored:" << e.what();
    }
    qCDebug(lcStore) << "----------shift were saved----------: ";
}

std::optional<Sales> ShiftsRepository::getCachedSales() const
{
    const QVariant stored = _session->store().getData(salesKey);
    if (!stored.isValid() || stored.typeId() != QMetaType::QString) {
        if (stored.isValid())
            throw DataFormatError("data format error: the stored shift totals are not a text");
        qCDebug(lcStore) << "---------shift are empty-------------";
        return std::nullopt;
    }
    const Sales sales = Sales::fromJson(JsonRead::parseText(stored.toString(), "the stored shift totals"));
    qCDebug(lcStore) << "----------shift got----------";
    return sales;
}

void ShiftsRepository::updateSales(const QList<Payments> &payments, Money saleTotal) const
{
    std::optional<Sales> stored;
    try {
        stored = getCachedSales();
    } catch (const std::exception &e) {
        // Unreadable totals are left for the next report to replace.
        qCWarning(lcStore) << "the shift's totals were not updated:" << e.what();
        return;
    }
    if (!stored)
        return;
    Sales sales = *stored;
    Money cash = sales.cashSales;
    Money remainder = saleTotal;
    for (const Payments &p : payments) {
        const Money amount = p.amount.value_or(Money());
        if (p.methodId == cashMethodId)
            cash += amount;
        remainder -= amount;
    }
    // Paid more than the total: the excess went back to the customer in cash.
    if (remainder < Money())
        cash += remainder;
    sales.totalSales += saleTotal;
    sales.cashSales = cash;
    sales.totalCashBox = sales.openCash + cash;
    saveSales(sales);
}

QFuture<bool> ShiftsRepository::openShift(const QObject *context, const OpenShiftDTO &dto,
                                          std::function<void()> onOpened) const
{
    if (isOpeningShift()) {
        Feedback::toast(QStringLiteral("openingShift"), context);
        qCInfo(lcNetwork) << "Opening shift...";
        return QtFuture::makeReadyFuture(false);
    }
    if (!std::isfinite(dto.openCash) || dto.openCash < 0) {
        Feedback::toast(QStringLiteral("open_box_negative"), context);
        return QtFuture::makeReadyFuture(false);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto finish = [promise, opening = _session->runs().shiftOpening.take()](bool opened) {
        opening->end();
        promise->addResult(opened);
        promise->finish();
    };
    const Context ctx(context);

    _session->api().post(ApiPaths::openShift(), dto.toJson())
        .then(QtFuture::Launch::Sync, [self = *this, ctx, finish, onOpened](QFuture<ApiReply> f) {
            ApiReply reply;
            try {
                reply = f.result();
            } catch (...) {
                Feedback::toast(errorText(std::current_exception()), ctx.get());
                return finish(false);
            }
            if (reply.status > 200) {
                Feedback::toast(serverTrouble, ctx.get());
                return finish(false);
            }
            toastMessage(reply.body, ctx.get());
            if (!statusIs(reply.body, 1))
                return finish(false);

            std::optional<qint64> shiftId;
            try {
                if (const Json *data = JsonRead::optObject(reply.body, "data"))
                    shiftId = JsonRead::optInt(*data, "id");
            } catch (const std::exception &) {
            }
            auto &session = self._session->user;
            if (!shiftId || !session || !session->user) {
                qCWarning(lcNetwork) << "the shift-opening reply carries no shift id";
                Feedback::toast(serverTrouble, ctx.get());
                return finish(false);
            }
            // The shift is open on the back office from here on: whatever
            // fails below, the dialog must close and the id must be held.
            session->user->shiftId = *shiftId;
            try {
                UserRepository(self._session->store()).setUser(*session);
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "the session with its new shift could not be stored:" << e.what();
                Feedback::toast(QString::fromUtf8(e.what()), ctx.get());
            }
            resetOrderNo(self._session->store());
            if (onOpened)
                onOpened();
            const qint64 employeeId = session->user->id.value_or(0);
            self.getSales(ctx.get(), employeeId, *shiftId).then(QtFuture::Launch::Sync, [ctx, finish](QFuture<std::optional<Sales>> sales) {
                try {
                    sales.waitForFinished();
                } catch (...) {
                    Feedback::toast(errorText(std::current_exception()), ctx.get());
                }
                finish(true);
            });
        });
    return promise->future();
}

QFuture<bool> ShiftsRepository::closeShift(const QObject *context, const CloseShiftDTO &dto) const
{
    auto closing = _session->runs().shiftClosing.take();
    if (!closing) {
        Feedback::toast(QStringLiteral("closingShift"), context);
        qCInfo(lcNetwork) << "Closing shift...";
        return QtFuture::makeReadyFuture(false);
    }
    qCDebug(lcNetwork).noquote() << "closing shift:" << QString::fromStdString(dto.toJson().dump());
    return _session->api().post(ApiPaths::closeShift(), dto.toJson())
        .then(QtFuture::Launch::Sync, [ctx = Context(context), closing](QFuture<ApiReply> f) {
            bool closed = false;
            try {
                const ApiReply reply = f.result();
                if (reply.status == 200) {
                    toastMessage(reply.body, ctx.get());
                    closed = statusIs(reply.body, 1);
                } else {
                    Feedback::toast(serverTrouble, ctx.get());
                }
            } catch (...) {
                Feedback::toast(errorText(std::current_exception()), ctx.get());
            }
            closing->end();
            return closed;
        })
        .then(QtFuture::Launch::Sync, whileAlive(_session->context(), [session = _session](bool closed) {
            // The shift is over for the back office: this machine forgets it
            // before anything else can fail, whatever became of the screen
            // that asked (a kept one would send the next sales into it).
            auto &user = session->user;
            if (closed && user && user->user) {
                user->user->shiftId.reset();
                try {
                    UserRepository(session->store()).setUser(*user);
                } catch (const std::exception &e) {
                    qCWarning(lcStore) << "user record not stored after closing the shift:" << e.what();
                }
            }
            return closed;
        }));
}
