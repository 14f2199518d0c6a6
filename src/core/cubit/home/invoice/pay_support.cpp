/*
 * Gives the pay holder's parts their way to the cashier and a few answers about the session, the
 * offline queue and the time. It keeps no state: feedback() is asked anew on each call, so a
 * change of feedback takes effect with the next sound or dialog.
 */
#include "core/cubit/home/invoice/pay_support.h"

#include <QDateTime>

#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/model/safe_json.h"
#include "core/repository/local_store.h"
#include "core/session/session.h"

void PayHost::sound(const QString &asset) const
{
    if (PayFeedback *f = feedback())
        f->sound(asset);
}

void PayHost::toast(const QString &message) const
{
    if (PayFeedback *f = feedback())
        f->toast(message);
}

void PayHost::errorDialog(const QWidget *context, const QString &error) const
{
    if (PayFeedback *f = feedback())
        f->errorDialog(context, error);
}

void PayHost::noticeDialog(const QWidget *context, const QString &error) const
{
    if (PayFeedback *f = feedback())
        f->noticeDialog(context, error);
}

std::optional<qint64> PaySupport::signedInUserId(const Session &session)
{
    return session.userId();
}

std::optional<qint64> PaySupport::signedInShiftId(const Session &session)
{
    return session.shiftId();
}

bool PaySupport::offlineQueueHasSales(const LocalStore &store)
{
    const QVariant stored = store.getData(PayCubit::offlineQueueKey);
    if (!stored.isValid())
        return false;
    const Json queue = SafeJson::parse(stored.toString());
    // Only a stored empty array means no sales: "[]" gives false, while a filled array or a value
    // that is no array gives true.
    return !(queue.is_array() && queue.empty());
}

QString PaySupport::nowText(const Clock &clock)
{
    return clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

