#include "core/model/invoice.h"

#include "core/model/tables/order.h"
#include "core/session/session.h"

using namespace JsonRead;

QString Invoice::lastQrPart(const QString &text)
{
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    return comma < 0 ? text : text.mid(comma + 1);
}

Invoice Invoice::fromJson(const Json &j)
{
    requireObject(j, "a sale");
    Invoice i;
    i.products = optList<Product>(j, "products");
    i.payments = optList<Payments>(j, "payments");
    i.advancedPayment = optList<AdvancedPayment>(j, "advanced_payment");
    if (!i.advancedPayment)
        i.advancedPayment = optList<AdvancedPayment>(j, "payments");
    i.customerId = optInt(j, "customer_id");
    if (const Json *customer = optObject(j, "offline_customer"))
        i.customer = Customer::fromJson(*customer);
    i.tableId = optInt(j, "table_id");
    i.orderId = optInt(j, "order_id");
    i.couponId = optString(j, "coupon_id");
    i.driverId = optString(j, "driver_id");
    i.subTotal = optNumber(j, "sub_total");
    i.total = optNumber(j, "total");
    i.wantedAmount = optNumber(j, "wanted_amount");
    i.taxesType = optList<Tax>(j, "taxes_type").value_or(QList<Tax>());
    i.tax = optNumber(j, "tax");
    i.taxRate = 15;
    i.discount = optJsonNumber(j, "discount");
    i.discountRate = optJsonNumber(j, "discount_rate");
    i.shiftId = optInt(j, "shift_id");
    i.paymentStatus = optInt(j, "payment_status");
    i.employeeNote = optString(j, "employee_note");
    i.type = optString(j, "type");
    i.comingFrom = optString(j, "coming_from");
    i.invoiceDate = optString(j, "invoice_date");
    i.invoiceNo = optString(j, "invoice_no");
    i.url = optString(j, "url");
    i.approvalCode = optString(j, "approve_code");
    i.referenceNo = optString(j, "terminal_reference_number");
    i.transactionNo = optString(j, "trans_no");
    i.orderNo = optInt(j, "order_no");
    // Any value but one of the three member names gives no order type.
    const auto orderType = j.find("order_type");
    if (orderType != j.end() && orderType->is_string())
        i.orderType = OrderTypeEx::fromString(toQString(*orderType));
    i.charityAccountId = optString(j, "charity_account_id");
    i.donationValue = optJsonNumber(j, "donation");
    if (const auto qr = optString(j, "new_qr"))
        i.zatcaQR = lastQrPart(*qr);
    i.points = optNumber(j, "use_point");
    return i;
}

Json Invoice::toJson() const
{
    Json j = JsonWrite::object(34);
    j["products"] = JsonWrite::list(products);
    j["payments"] = JsonWrite::list(payments);
    j["advanced_payment"] = JsonWrite::list(advancedPayment);
    j["customer_id"] = JsonWrite::value(customerId);
    j["offline_customer"] = customer ? customer->toJson() : Json(nullptr);
    if (tableId)
        j["table_id"] = *tableId;
    if (orderId)
        j["order_id"] = *orderId;
    j["coupon_id"] = JsonWrite::value(couponId);
    j["driver_id"] = JsonWrite::value(driverId);
    j["sub_total"] = JsonWrite::value(subTotal);
    j["total"] = JsonWrite::value(total);
    j["wanted_amount"] = JsonWrite::value(wantedAmount);
    Json taxes = Json::array();
    for (const Tax &t : taxesType)
        taxes.push_back(t.toJson());
    j["taxes_type"] = std::move(taxes);
    j["tax"] = tax.value_or(0.0);
    j["discount"] = JsonWrite::value(discount);
    j["discount_rate"] = JsonWrite::value(discountRate);
    j["shift_id"] = JsonWrite::value(shiftId);
    j["payment_status"] = JsonWrite::value(paymentStatus);
    j["employee_note"] = JsonWrite::value(employeeNote);
    j["type"] = JsonWrite::value(type);
    j["coming_from"] = JsonWrite::value(comingFrom);
    j["invoice_date"] = JsonWrite::value(invoiceDate);
    j["invoice_no"] = JsonWrite::value(invoiceNo);
    j["url"] = JsonWrite::value(url);
    j["approve_code"] = JsonWrite::value(approvalCode);
    j["terminal_reference_number"] = JsonWrite::value(referenceNo);
    j["trans_no"] = JsonWrite::value(transactionNo);
    j["order_no"] = JsonWrite::value(orderNo);
    j["order_type"] = orderType ? Json(OrderTypeEx::name(*orderType).toStdString()) : Json(nullptr);
    j["charity_account_id"] = JsonWrite::value(charityAccountId);
    j["donation"] = JsonWrite::value(donationValue);
    j["lang"] = Session::process().language.toStdString();
    j["new_qr"] = JsonWrite::value(zatcaQR);
    j["use_point"] = JsonWrite::value(points);
    return j;
}

QList<Invoice> Invoices::fromJson(const Json &list)
{
    requireArray(list, "the sale list");
    QList<Invoice> out;
    out.reserve(qsizetype(list.size()));
    for (const Json &e : list)
        out.append(Invoice::fromJson(e));
    return out;
}

Json Invoices::toJson(const QList<Invoice> &invoices)
{
    Json list = Json::array();
    for (const Invoice &i : invoices)
        list.push_back(i.toJson());
    return list;
}

Order Invoice::toOrder() const
{
    return Order::fromInvoice(*this);
}

Invoice::Invoice() = default;
Invoice::Invoice(const Invoice &) = default;
Invoice::Invoice(Invoice &&) noexcept = default;
Invoice &Invoice::operator=(const Invoice &) = default;
Invoice &Invoice::operator=(Invoice &&) noexcept = default;
Invoice::~Invoice() = default;
