/*
 * Forwards list, payment and coupon calls to the parts that do the work, and clears the invoice
 * data at sign-out. The parts are temporaries built on the session for a single call, so what must
 * outlast the call lives in the session or its store.
 */
#include "core/repository/invoice_repository.h"

#include "base/log.h"
#include "core/model/safe_json.h"
#include "core/model/coupon.h"
#include "core/model/credit_invoice.h"
#include "core/model/init/init.h"
#include "core/dto/credit_payment_dto.h"

QFuture<QList<CreditInvoice>> InvoiceRepository::getInvoices(bool credit, const std::optional<Init> &initData) const
{
    return InvoiceLists(*_session).getInvoices(credit, initData);
}

QFuture<std::optional<ApiReply>> InvoiceRepository::payCredit(const Json &payment) const
{
    return InvoiceLists(*_session).payCredit(payment);
}

QFuture<std::optional<ApiReply>> InvoiceRepository::payCredit(const CreditPaymentDTO &payment, const CreditInvoice &invoice) const
{
    return InvoiceLists(*_session).payCredit(payment, invoice);
}

QFuture<std::optional<Coupon>> InvoiceRepository::applyCoupon(const QString &code) const
{
    return CouponCheck(_session->store(), _session->api(), _feedback).applyCoupon(code);
}

std::optional<qsizetype> InvoiceRepository::clearInvoicesData()
{
    // Must come before the removal below: once "invoice_number" is gone, its value can no longer
    // be noted as used, and the number could be given out again.
    const bool numberKept = numbers().keepLastAsUsed();
    if (!numberKept)
        qCWarning(lcStore) << "the last invoice number could not be noted; it stays stored";
    QStringList keys{StorageKeys::pendingInvoice, StorageKeys::todayInvoices};
    if (numberKept)
        keys.prepend(StorageKeys::invoiceNumber);
    LocalStore &store = _session->store();
    // One key that cannot be removed does not keep the others from being removed.
    for (const QString &key : std::as_const(keys))
        if (!store.removeData(key))
            qCWarning(lcStore).noquote() << "could not remove" << key << "at sign-out";

    // A queue that cannot be read counts as holding sales: nothing may discard it.
    // Read only: the stored queue is left exactly as it is.
    std::optional<qsizetype> queued;
    const QVariant stored = store.getData(StorageKeys::invoice);
    if (!stored.isValid()) {
        queued = 0;
    } else {
        // A text that is not an array leaves `queued` empty, which the caller must not take for 0.
        const Json queue = SafeJson::parse(stored.toString());
        if (queue.is_array())
            queued = qsizetype(queue.size());
        else
            qCWarning(lcStore) << "the offline queue cannot be read; it is kept";
    }
    // An absent queue and a stored "[]" both count as 0; with three sales the key stays and 3 is
    // returned.
    if (queued && *queued == 0)
        store.removeData(StorageKeys::invoice);
    return queued;
}
