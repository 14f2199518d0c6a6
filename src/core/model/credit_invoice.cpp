#include "core/model/credit_invoice.h"

#include "core/model/invoice.h"

using namespace JsonRead;

namespace {

std::optional<QString> qrText(const Json &j)
{
    if (const auto qr = optString(j, "new_qr"))
        return Invoice::lastQrPart(*qr);
    return std::nullopt;
}

} // namespace

CreditInvoice CreditInvoice::fromJson(const Json &j)
{
    requireObject(j, "an invoice-list row");
    CreditInvoice c;
    c.id = optInt(j, "id");
    c.tax = optJsonNumber(j, "tax");
    c.taxesType = optList<Tax>(j, "taxes_type").value_or(QList<Tax>());
    c.discount = optJsonNumber(j, "discount");
    c.storeId = optInt(j, "store_id");
    c.invoiceNo = optString(j, "invoice_no");
    c.total = optJsonNumber(j, "total");
    c.wantedAmount = optJsonNumber(j, "wanted_amount");
    c.status = optInt(j, "status");
    c.paymentStatus = optInt(j, "payment_status");
    c.returnedAt = anyValue(j, "returned_at");
    c.returnType = anyValue(j, "return_type");
    c.methodName = optString(j, "method_name");
    c.arCustomerName = optString(j, "ar_customer_name");
    c.enCustomerName = optString(j, "en_customer_name");
    c.customerPhone = optString(j, "customer_phone");
    c.empName = optString(j, "emp_name");
    c.storeName = optString(j, "store_name");
    c.shortcut = optString(j, "shortcut");
    c.type = optInt(j, "type");
    c.customerId = optInt(j, "customer_id");
    c.shippingCompany = anyValue(j, "shipping_company");
    c.createdAt = optString(j, "created_at");
    c.invoiceDate = optString(j, "invoice_date");
    c.typeInv = anyValue(j, "type_inv");
    c.statusZatca = optInt(j, "status_zatca");
    c.fullTotal = optJsonNumber(j, "full_total");
    c.message = anyValue(j, "message");
    c.orderPaymentStatus = optString(j, "order_payment_status");
    c.orderStatus = optString(j, "order_status");
    (void)optString(j, "customer_name"); // checked for its kind only
    c.products = optList<Product>(j, "products").value_or(QList<Product>());
    c.payments = optList<Payments>(j, "payments").value_or(QList<Payments>());
    c.advancedPayment = optList<AdvancedPayment>(j, "advanced_payment");
    if (!c.advancedPayment)
        c.advancedPayment = optList<AdvancedPayment>(j, "payments").value_or(QList<AdvancedPayment>());
    c.subTotal = optJsonNumber(j, "sub_total");
    c.taxRate = optInt(j, "tax_rate");
    c.discountRate = optJsonNumber(j, "discount_rate");
    c.shiftId = optInt(j, "shift_id");
    c.employeeNote = optString(j, "employee_note");
    c.approvalCode = optString(j, "approval_code");
    c.orderNo = optInt(j, "order_no");
    c.orderType = OrderTypeEx::fromString(optString(j, "order_type"));
    c.points = optNumber(j, "use_point");
    c.zatcaQR = qrText(j);
    return c;
}

Json CreditInvoice::toJson() const
{
    Json j = JsonWrite::object(42);
    j["id"] = JsonWrite::value(id);
    j["discount"] = JsonWrite::value(discount);
    j["store_id"] = JsonWrite::value(storeId);
    j["invoice_no"] = JsonWrite::value(invoiceNo);
    j["total"] = JsonWrite::value(total);
    j["wanted_amount"] = JsonWrite::value(wantedAmount);
    j["status"] = JsonWrite::value(status);
    j["payment_status"] = JsonWrite::value(paymentStatus);
    j["returned_at"] = returnedAt;
    j["return_type"] = returnType;
    j["method_name"] = JsonWrite::value(methodName);
    j["ar_customer_name"] = JsonWrite::value(arCustomerName);
    j["en_customer_name"] = JsonWrite::value(enCustomerName);
    j["customer_phone"] = JsonWrite::value(customerPhone);
    j["emp_name"] = JsonWrite::value(empName);
    j["store_name"] = JsonWrite::value(storeName);
    j["shortcut"] = JsonWrite::value(shortcut);
    j["type"] = JsonWrite::value(type);
    j["customer_id"] = JsonWrite::value(customerId);
    j["shipping_company"] = shippingCompany;
    j["created_at"] = JsonWrite::value(createdAt);
    j["invoice_date"] = JsonWrite::value(invoiceDate);
    j["type_inv"] = typeInv;
    j["status_zatca"] = JsonWrite::value(statusZatca);
    j["full_total"] = JsonWrite::value(fullTotal);
    j["message"] = message;
    j["order_payment_status"] = JsonWrite::value(orderPaymentStatus);
    j["order_status"] = JsonWrite::value(orderStatus);
    j["products"] = JsonWrite::list(products);
    j["payments"] = JsonWrite::list(payments);
    j["advanced_payment"] = JsonWrite::list(advancedPayment);
    j["sub_total"] = JsonWrite::value(subTotal);
    j["tax"] = JsonWrite::value(tax);
    Json taxes = Json::array();
    for (const Tax &t : taxesType)
        taxes.push_back(t.toJson());
    j["taxes_type"] = std::move(taxes);
    j["discount_rate"] = JsonWrite::value(discountRate);
    j["shift_id"] = JsonWrite::value(shiftId);
    j["employee_note"] = JsonWrite::value(employeeNote);
    j["approval_code"] = JsonWrite::value(approvalCode);
    j["order_no"] = JsonWrite::value(orderNo);
    j["order_type"] = orderType ? Json(OrderTypeEx::name(*orderType).toStdString()) : Json(nullptr);
    j["use_point"] = JsonWrite::value(points);
    j["new_qr"] = JsonWrite::value(zatcaQR);
    return j;
}

QList<CreditInvoice> CreditInvoices::fromReply(const Json &body)
{
    requireObject(body, "the invoice list");
    return optList<CreditInvoice>(body, "data").value_or(QList<CreditInvoice>());
}

CreditInvoice::CreditInvoice() = default;
CreditInvoice::CreditInvoice(const CreditInvoice &) = default;
CreditInvoice::CreditInvoice(CreditInvoice &&) noexcept = default;
CreditInvoice &CreditInvoice::operator=(const CreditInvoice &) = default;
CreditInvoice &CreditInvoice::operator=(CreditInvoice &&) noexcept = default;
CreditInvoice::~CreditInvoice() = default;
