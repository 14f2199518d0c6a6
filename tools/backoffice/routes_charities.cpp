#include <QDate>

#include "back_office.h"

// "/api/charities-selection": the donation targets of the demo site.
// "/api/check-code": the terms of a coupon code for a store; an unknown code
// is answered 404 with a JSON body, an expired or foreign one 200 with
// "status" 0, as the real back office does.

namespace {

using Json = BackOffice::Json;

BackOffice::Response charities(BackOffice &b, const BackOffice::Request &)
{
    return {200, Json{{"status", 1}, {"charities", b.data(QStringLiteral("charities"))}}, {}};
}

Json couponReply(int status, const std::string &message, const Json &code)
{
    return Json{{"site_id", 10}, {"status", status}, {"currency", "SAR"}, {"currency_session", nullptr},
                {"message", message}, {"code", code}};
}

BackOffice::Response checkCode(BackOffice &b, const BackOffice::Request &r)
{
    const std::string wanted = r.query.queryItemValue(QStringLiteral("code")).toStdString();
    const std::string store = r.query.queryItemValue(QStringLiteral("store")).toStdString();
    for (const Json &coupon : b.data(QStringLiteral("coupons"))) {
        if (coupon.value("code", std::string()) != wanted)
            continue;
        Json code = coupon;
        code.erase("site_id");
        const QDate today = QDate::currentDate();
        const QDate end = QDate::fromString(QString::fromStdString(coupon.value("end_date", std::string())), Qt::ISODate);
        if (end.isValid() && end < today)
            return {200, couponReply(0, "Coupon expired", code), {}};
        bool forStore = false;
        if (coupon.contains("stores") && coupon["stores"].is_array())
            for (const Json &s : coupon["stores"])
                forStore = forStore || (s.is_string() && s.get<std::string>() == store);
        if (!forStore)
            return {200, couponReply(0, "Coupon is not valid for this store", code), {}};
        return {200, couponReply(1, "Coupon applied", code), {}};
    }
    return {404, couponReply(0, "Coupon not found", nullptr), {}};
}

} // namespace

void registerCharityRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/charities-selection"), charities);
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/check-code"), checkCode);
}
