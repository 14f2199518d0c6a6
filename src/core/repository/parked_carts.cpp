#include "core/repository/parked_carts.h"

#include "base/log.h"
#include "core/model/json_number.h"
#include "core/model/json_reader.h"
#include "core/model/invoice.h"
#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"
#include "core/session/session.h"

namespace {

// The stored list as it is, entries unread: an entry that cannot be read
// stays in it untouched. Throws when the text itself is not a JSON list.
Json readPendingList(const LocalStore &store)
{
    const QString text = store.getText(StorageKeys::pendingInvoice, StorageKeys::Defaults::pendingInvoice);
    Json list = JsonRead::parseText(text, "the suspended carts");
    JsonRead::requireArray(list, "the suspended carts");
    return list;
}

bool writePendingList(LocalStore &store, const Json &list)
{
    return store.saveData(StorageKeys::pendingInvoice, QString::fromStdString(list.dump()));
}

} // namespace

QList<PendingInvoice> ParkedCarts::getPendingInvoices()
{
    const Json list = readPendingList(_session->store());
    QList<PendingInvoice> carts;
    qsizetype unreadable = 0;
    for (const Json &entry : list) {
        try {
            carts.append(PendingInvoice::fromJson(entry));
        } catch (const std::exception &e) {
            // Kept where it is: a person decides about it, never a reader.
            ++unreadable;
            qCWarning(lcStore) << "a suspended cart cannot be read and is kept as stored:" << e.what();
        }
    }
    _unreadablePendingInvoices = unreadable;
    return carts;
}

bool ParkedCarts::savePendingInvoices(const PendingInvoice &cart)
{
    syncOrders(cart);
    try {
        Json list = readPendingList(_session->store());
        list.push_back(cart.toJson());
        // A list whose text cannot be read is not overwritten: the carts in it stay.
        if (!writePendingList(_session->store(), list)) {
            qCWarning(lcStore) << "the suspended cart could not be stored";
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "the suspended cart could not be stored:" << e.what();
        return false;
    }
}

QList<PendingInvoice> ParkedCarts::removePendingInvoice(const PendingInvoice &cart)
{
    Json list = readPendingList(_session->store());
    const Json wanted = cart.toJson();
    for (auto it = list.begin(); it != list.end(); ++it) {
        bool same = false;
        try {
            same = PendingInvoice::fromJson(*it).toJson() == wanted;
        } catch (const std::exception &) {
            // An unreadable entry is never the cart asked for.
        }
        if (same) {
            list.erase(it);
            if (!writePendingList(_session->store(), list))
                throw StorageError("the suspended carts could not be stored");
            break;
        }
    }
    return getPendingInvoices();
}

void ParkedCarts::removeParkedOrder(qint64 orderId)
{
    Json list = readPendingList(_session->store());
    const auto before = list.size();
    for (auto it = list.begin(); it != list.end();) {
        std::optional<qint64> order;
        try {
            order = PendingInvoice::fromJson(*it).orderId;
        } catch (const std::exception &) {
            // An unreadable entry is never that order's.
        }
        it = order == orderId ? list.erase(it) : it + 1;
    }
    if (list.size() != before && !writePendingList(_session->store(), list))
        throw StorageError("the suspended carts could not be stored");
}

void ParkedCarts::syncOrders(const PendingInvoice &cart)
{
    if (!connectivity().isOnline())
        return;
    Json body;
    try {
        body = cart.toInv(_session->init(), _session->shiftId()).toJson(_session->language);
    } catch (const std::exception &e) {
        qCWarning(lcNetwork) << "the suspended cart cannot be reported:" << e.what();
        return;
    }
    _session->api().post(syncOrdersPath, body)
        .then(QtFuture::Launch::Sync,
              [](const ApiReply &reply) {
                  // The body may carry customer data: only its status is logged.
                  qCWarning(lcNetwork) << "suspended cart reported, status" << reply.status;
              })
        .onFailed([](const std::exception &e) {
            qCWarning(lcNetwork) << "the suspended cart could not be reported:" << e.what();
        });
}
