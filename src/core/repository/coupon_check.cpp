/*
 * Checks a coupon code with one GET and turns each outcome into an optional coupon, telling the
 * cashier through the feedback callbacks when there is none. Being offline or getting no reply
 * leads to the connection notice, an unreadable reply to the error dialog, and a discount out of
 * bounds to its own notice. The reply steps capture copies of the feedback and not the object, so
 * a CouponCheck may be gone before the answer comes.
 */
#include "core/repository/coupon_check.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include "base/future_anchor.h"
#include "base/log.h"
#include "core/model/coupon.h"
#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "core/repository/invoice_sync.h"
#include "core/repository/sale_lists.h"

CouponCheck::CouponCheck(const LocalStore &store, ApiClient &api, InvoiceFeedback feedback)
    : _store(store), _api(api), _feedback(std::move(feedback))
{
}

QFuture<std::optional<Coupon>> CouponCheck::applyCoupon(const QString &code) const
{
    const InvoiceFeedback feedback = _feedback;
    // A coupon is the back office's to confirm: without it the cashier is
    // told, and the sale goes on at its full price.
    const auto unreachable = [feedback] {
        if (feedback.toast)
            feedback.toast(couponNeedsConnection);
        return std::optional<Coupon>();
    };
    if (!connectivity().isOnline())
        return QtFuture::makeReadyFuture(unreachable());
    QUrlQuery params;
    ApiService::addLiteralQueryItem(params, QStringLiteral("code"), code);
    // With nobody signed in to a store, the parameter is still sent, with an empty value.
    const auto store = SaleLists::signedInStore(_store);
    params.addQueryItem(QStringLiteral("store"), store ? QString::number(*store) : QString());
    const auto failed = [feedback](const QString &why) {
        qCWarning(lcNetwork) << "the coupon check failed:" << why;
        if (feedback.errorDialog)
            feedback.errorDialog(InvoiceSync::errorDialogDefault);
        return std::optional<Coupon>();
    };
    return _api.get(checkCodePath, params)
        .then(futureAnchor(),
              [failed, feedback](const ApiReply &reply) {
                  qCDebug(lcNetwork) << "coupon reply:" << reply.status;
                  std::optional<Coupon> coupon;
                  // Caught here so that a body that cannot be read goes straight to the error
                  // dialog.
                  try {
                      coupon = Coupon::fromJson(reply.body);
                  } catch (const std::exception &e) {
                      return failed(QString::fromUtf8(e.what()));
                  }
                  // A coupon without a code part has no discount to test and is returned as read.
                  if (coupon->code && !coupon->code->discountWithinBounds()) {
                      qCWarning(lcNetwork) << "the coupon's discount is beyond what a till takes";
                      if (feedback.toast)
                          feedback.toast(couponDiscountInvalid);
                      return std::optional<Coupon>();
                  }
                  return coupon;
              })
        .onFailed(futureAnchor(),
                  [unreachable](const ApiException &e) {
                      qCWarning(lcNetwork) << "the coupon could not be checked:" << e.toString();
                      return unreachable();
                  })
        .onFailed(futureAnchor(), [failed] { return failed(errorText(std::current_exception())); });
}
