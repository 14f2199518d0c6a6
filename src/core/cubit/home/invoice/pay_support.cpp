#include "core/cubit/home/invoice/pay_support.h"

#include <QDateTime>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/pricing/money.h"
#include "core/model/safe_json.h"
#include "core/repository/app_local_storage.h"
#include "core/utils/app_globals.h"

std::optional<qint64> PaySupport::signedInUserId()
{
    const auto &session = AppGlobals::currentUser;
    return session && session->user ? session->user->id : std::nullopt;
}

std::optional<qint64> PaySupport::signedInShiftId()
{
    const auto &session = AppGlobals::currentUser;
    return session && session->user ? session->user->shiftId : std::nullopt;
}

bool PaySupport::offlineQueueHasSales()
{
    const QVariant stored = AppLocalStorage::getData(PayCubit::offlineQueueKey);
    if (!stored.isValid())
        return false;
    const Json queue = SafeJson::parse(stored.toString());
    return !(queue.is_array() && queue.empty());
}

double PaySupport::fromHalalas(qint64 h)
{
    return double(h) / 100.0;
}

QString PaySupport::nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString PaySupport::money2(double amount)
{
    return Money::text2(amount);
}

