/*
 * Asks the back office for invoice lists and posts credit payments through the session's REST
 * client. Checks come first: a request that would be too wide, a payment that is refused or a
 * missing connection ends in a ready or failed future with nothing sent. After sending,
 * continuations turn a bad status, an unreadable body or a failed request into a plain value, so
 * the caller gets an empty list or an empty optional. The continuations capture nothing, which
 * lets InvoiceRepository call these methods on a temporary InvoiceLists that is gone before the
 * reply arrives.
 */
#include "core/repository/invoice_lists.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/dto/credit_payment_dto.h"
#include "core/model/credit_invoice.h"
#include "core/model/init/init.h"
#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "core/session/session.h"

QFuture<QList<CreditInvoice>> InvoiceLists::getInvoices(bool credit, const std::optional<Init> &initData) const
{
    QUrlQuery params;
    if (credit) {
        // Without the store the query would ask for every store's credit.
        if (!initData || !initData->store || !initData->store->id)
            return QtFuture::makeExceptionalFuture<QList<CreditInvoice>>(std::make_exception_ptr(
                InvoiceListError("The store's start-up data is not loaded; the credit invoices cannot be listed.")));
        params.addQueryItem(QStringLiteral("payment_status"), QStringLiteral("0,3"));
        params.addQueryItem(QStringLiteral("stores"), QString::number(*initData->store->id));
    } else {
        const std::optional<qint64> shift = _session.shiftId();
        if (!shift) {
            // Without "shift_id" the back office would list more than the shift.
            qCInfo(lcNetwork) << "no open shift: the shift's invoice list is empty";
            return QtFuture::makeReadyFuture(QList<CreditInvoice>());
        }
        params.addQueryItem(QStringLiteral("shift_id"), QString::number(*shift));
    }
    return _session.api().get(invoiceListPath, params)
        .then(futureAnchor(),
              [](const ApiReply &reply) {
                  qCDebug(lcNetwork) << "invoice list:" << reply.status << reply.bytes << "bytes";
                  // Only 200 is read as a list; another success status such as 204 gives an empty
                  // list too.
                  if (reply.status != 200)
                      return QList<CreditInvoice>();
                  // A body that cannot be read is caught here, so the log tells it apart from a
                  // request that failed, which ends in onFailed below.
                  try {
                      return CreditInvoices::fromReply(reply.body);
                  } catch (const std::exception &e) {
                      qCWarning(lcNetwork) << "the invoice list cannot be read:" << e.what();
                      return QList<CreditInvoice>();
                  }
              })
        .onFailed(futureAnchor(), [] {
            // The handler has no parameter and so takes any exception; the one being handled is
            // reached through std::current_exception().
            qCWarning(lcNetwork) << "the invoice list could not be loaded:" << errorText(std::current_exception());
            return QList<CreditInvoice>();
        });
}

QFuture<std::optional<ApiReply>> InvoiceLists::payCredit(const Json &payment) const
{
    // Gives the same empty optional as a post without a reply, so the caller cannot tell the two
    // apart by the result.
    if (!connectivity().isOnline())
        return QtFuture::makeReadyFuture(std::optional<ApiReply>());
    return _session.api().post(payCreditPath, payment)
        .then(futureAnchor(),
              [](const ApiReply &reply) {
                  qCDebug(lcNetwork) << "credit payment reply:" << reply.status;
                  return std::optional<ApiReply>(reply);
              })
        .onFailed(futureAnchor(), [] {
            // Not repeated: the payment may have landed.
            qCWarning(lcNetwork) << "the credit payment got no reply:" << errorText(std::current_exception());
            return std::optional<ApiReply>();
        });
}

QFuture<std::optional<ApiReply>> InvoiceLists::payCredit(const CreditPaymentDTO &payment,
                                                              const CreditInvoice &invoice) const
{
    // Runs before the connection test of the other overload, so a refused payment fails with its
    // reason even when offline. The refusal travels in the future and is not thrown at the call.
    if (const auto refusal = payment.refusal(invoice))
        return QtFuture::makeExceptionalFuture<std::optional<ApiReply>>(
            std::make_exception_ptr(CreditPaymentRefused(refusal->toStdString())));
    return payCredit(payment.toJson());
}
