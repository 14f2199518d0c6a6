#include "core/cubit/home/invoice/pay_cubit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>

#include "core/network/api_exception.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/invoice_numbering.h"
#include "core/repository/user_repository.h"
#include "core/utils/app_globals.h"
#include "core/utils/log.h"

namespace {

std::optional<qint64> signedInUserId()
{
    const auto &session = AppGlobals::currentUser;
    return session && session->user ? session->user->id : std::nullopt;
}

// Whether sales wait in the offline queue. A queue that cannot be read is
// taken as holding sales: the invoice number then keeps its value.
bool offlineQueueHasSales()
{
    const QVariant stored = AppLocalStorage::getData(PayCubit::offlineQueueKey);
    if (!stored.isValid())
        return false;
    const Json queue = Json::parse(stored.toString().toStdString(), nullptr, false);
    return !(queue.is_array() && queue.empty());
}

} // namespace

PayCubit::PayCubit(QObject *parent) : Cubit(QStringLiteral("PayCubit"), QStringLiteral("PayInitial"), parent) {}

QFuture<void> PayCubit::getInitData()
{
    emitState(QStringLiteral("GetInitLoading"));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto finish = [this, promise](const std::optional<QString> &failure) {
        if (failure) {
            _errorMessage = *failure;
            addError(*failure);
            emitState(QStringLiteral("GetInitFailed"));
        } else {
            emitState(QStringLiteral("GetInitSuccess"));
        }
        promise->finish();
    };

    // Continued on the application with a guard: the holder may close before the reply.
    InitDataRepository().getInit().then(qApp, [this, alive = QPointer<PayCubit>(this), finish, promise](QFuture<ApiReply> reply) {
        if (!alive) {
            promise->finish();
            return;
        }
        std::optional<QString> logoAddress;
        try {
            const Init init = InitDataRepository::readReply(reply.result());
            applyServerInit(init);
            if (init.store)
                logoAddress = init.store->logoBlack;
        } catch (...) {
            finish(errorText(std::current_exception()));
            return;
        }
        // A logo that cannot be fetched keeps the earlier one; it does not
        // undo the start-up data.
        UserRepository().saveUserLogo(logoAddress).then(qApp, [alive, finish, promise](QFuture<void> logo) {
            if (!alive) {
                promise->finish();
                return;
            }
            try {
                logo.waitForFinished();
            } catch (const std::exception &e) {
                qCWarning(lcNetwork) << "start-up data loaded without a new logo:" << e.what();
            }
            finish(std::nullopt);
        });
    });
    return promise->future();
}

QFuture<void> PayCubit::loadInitData(bool same)
{
    if (same) {
        try {
            if (auto cached = InitDataRepository().getCachedInit(signedInUserId())) {
                _init = cached;
                InitDataRepository::setCurrent(std::move(cached));
                emitState(QStringLiteral("GetInitSuccess"));
                return QtFuture::makeReadyFuture();
            }
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "cached start-up data unusable, loading it again:" << e.what();
        }
    }
    return getInitData();
}

void PayCubit::applyServerInit(const Init &init)
{
    // Everything was read before anything is written: a refused reply
    // leaves the held record and the cache as they were.
    InitDataRepository().saveInit(init, signedInUserId());
    _init = init;
    InitDataRepository::setCurrent(init);
    if (init.lastInvoiceNo)
        storeInvoiceNumber(*init.lastInvoiceNo);
    if (!AppLocalStorage::saveData(invoiceSettingsKey, init.invoiceConfig.switchesText())
        || !AppLocalStorage::saveData(printCountKey, QVariant::fromValue<qint64>(init.invoiceConfig.printTimes.value_or(1))))
        throw StorageError("the invoice settings could not be stored");
}

void PayCubit::storeInvoiceNumber(const QString &serverNumber)
{
    const QVariant stored = AppLocalStorage::getData(invoiceNumberKey);
    const std::optional<QString> local = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
    const QString kept = InvoiceNumbering::reconcile(local, serverNumber, offlineQueueHasSales());
    if (kept != local && !AppLocalStorage::saveData(invoiceNumberKey, kept))
        throw StorageError("the invoice number could not be stored");
}
