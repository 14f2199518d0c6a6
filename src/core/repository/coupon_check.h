#pragma once

#include <QFuture>
#include <QString>
#include <optional>

#include "core/repository/invoice_feedback.h"

struct Coupon;
class ApiClient;
class LocalStore;

// The back office's verdict on a coupon code for the signed-in store of
// `store`, asked through `api`.
class CouponCheck
{
public:
    static inline const QString checkCodePath = QStringLiteral("/api/check-code");
    static inline const QString couponNeedsConnection = QStringLiteral("couponNeedsConnection");
    static inline const QString couponDiscountInvalid = QStringLiteral("couponDiscountInvalid");

    CouponCheck(const LocalStore &store, ApiClient &api, InvoiceFeedback feedback = {});

    // Asks the back office about a coupon code for the signed-in store and
    // reads the reply as a Coupon whatever its status. None with the notice
    // couponNeedsConnection when offline or when the back office gave no
    // reply (the sale goes on without the coupon), none after the error
    // dialog when the reply cannot be read, and none with the notice
    // couponDiscountInvalid when its discount is beyond what a till takes
    // (a rate outside 0..100, an amount below 0 or too large).
    QFuture<std::optional<Coupon>> applyCoupon(const QString &code) const;

private:
    const LocalStore &_store;
    ApiClient &_api;
    InvoiceFeedback _feedback;
};
