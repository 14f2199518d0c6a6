/*
 * Converts invoice-list rows between JSON and CreditInvoice through field tables, and takes the
 * rows out of the list reply. The table is cut into four parts that are joined once in reading
 * order and once in writing order, so both directions share their entries. Entries with functions
 * of their own cover what a plain member cannot, such as the QR text, the order type and the
 * fallback for advance payments.
 */
#include "core/model/credit_invoice.h"

#include "core/model/invoice.h"
#include "core/model/json_fields.h"

using namespace JsonRead;

namespace {

using JsonFields::field;

// Stores only what Invoice::lastQrPart() takes from the text, and leaves the member alone when
// there is no text. The shortened text is also what gets written, so a stored row passes through
// lastQrPart() again when it is read back.
void readQr(CreditInvoice &c, const Json &j, const char *key)
{
    if (const auto qr = optString(j, key))
        c.zatcaQR = Invoice::lastQrPart(*qr);
}

constexpr auto kHeadFields = std::make_tuple(field<&CreditInvoice::id>("id"));
// A part of its own because this pair is what changes place between the two orders.
constexpr auto kTaxFields = std::make_tuple(field<&CreditInvoice::tax>("tax"),
                                            field<&CreditInvoice::taxesType>("taxes_type"));
constexpr auto kBodyFields = std::make_tuple(
    field<&CreditInvoice::discount>("discount"),
    field<&CreditInvoice::storeId>("store_id"),
    field<&CreditInvoice::invoiceNo>("invoice_no"),
    field<&CreditInvoice::total>("total"),
    field<&CreditInvoice::wantedAmount>("wanted_amount"),
    field<&CreditInvoice::status>("status"),
    field<&CreditInvoice::paymentStatus>("payment_status"),
    field<&CreditInvoice::returnedAt>("returned_at"),
    field<&CreditInvoice::returnType>("return_type"),
    field<&CreditInvoice::methodName>("method_name"),
    field<&CreditInvoice::arCustomerName>("ar_customer_name"),
    field<&CreditInvoice::enCustomerName>("en_customer_name"),
    field<&CreditInvoice::customerPhone>("customer_phone"),
    field<&CreditInvoice::empName>("emp_name"),
    field<&CreditInvoice::storeName>("store_name"),
    field<&CreditInvoice::shortcut>("shortcut"),
    field<&CreditInvoice::type>("type"),
    field<&CreditInvoice::customerId>("customer_id"),
    field<&CreditInvoice::shippingCompany>("shipping_company"),
    field<&CreditInvoice::createdAt>("created_at"),
    field<&CreditInvoice::invoiceDate>("invoice_date"),
    field<&CreditInvoice::typeInv>("type_inv"),
    field<&CreditInvoice::statusZatca>("status_zatca"),
    field<&CreditInvoice::fullTotal>("full_total"),
    field<&CreditInvoice::message>("message"),
    field<&CreditInvoice::orderPaymentStatus>("order_payment_status"),
    field<&CreditInvoice::orderStatus>("order_status"),
    // Checked for its kind only: the names are read from their own keys.
    JsonFields::custom<CreditInvoice>(
        "customer_name", [](CreditInvoice &, const Json &j, const char *key) { (void)optString(j, key); }, nullptr),
    field<&CreditInvoice::products>("products", JsonFields::ReadZero),
    field<&CreditInvoice::payments>("payments", JsonFields::ReadZero),
    // A row without its own advance payments has them in its payment lines.
    JsonFields::custom<CreditInvoice>(
        "advanced_payment",
        [](CreditInvoice &c, const Json &j, const char *key) {
            c.advancedPayment = optList<AdvancedPayment>(j, key);
            // Tests whether there is a list, not whether it has elements. The fallback reads the
            // same "payments" key as the entry above, but in the form of AdvancedPayment, and ends
            // in an empty list, so the member is set after every successful read. It is then
            // written under its own key, where the next read looks first.
            if (!c.advancedPayment)
                c.advancedPayment = optList<AdvancedPayment>(j, "payments").value_or(QList<AdvancedPayment>());
        },
        [](const CreditInvoice &c) { return JsonWrite::list(c.advancedPayment); }),
    field<&CreditInvoice::subTotal>("sub_total"));
// The tax rate is read but not written, so a row restored from its own JSON has lost it.
constexpr auto kTailFields = std::make_tuple(
    field<&CreditInvoice::taxRate>("tax_rate", JsonFields::NotWritten),
    field<&CreditInvoice::discountRate>("discount_rate"),
    field<&CreditInvoice::shiftId>("shift_id"),
    field<&CreditInvoice::employeeNote>("employee_note"),
    field<&CreditInvoice::approvalCode>("approval_code"),
    field<&CreditInvoice::orderNo>("order_no"),
    JsonFields::custom<CreditInvoice>(
        "order_type",
        [](CreditInvoice &c, const Json &j, const char *key) { c.orderType = OrderTypeEx::fromString(optString(j, key)); },
        [](const CreditInvoice &c) {
            // A row without an order type still gets the key, with null in it.
            return c.orderType ? Json(OrderTypeEx::name(*c.orderType).toStdString()) : Json(nullptr);
        }),
    field<&CreditInvoice::points>("use_point"),
    JsonFields::custom<CreditInvoice>("new_qr", readQr,
                                      [](const CreditInvoice &c) { return JsonWrite::value(c.zatcaQR); }));
// The tax is read with the id and written after the sub total, as the stored lists have it.
constexpr auto kRowRead = std::tuple_cat(kHeadFields, kTaxFields, kBodyFields, kTailFields);
// Holds the same four parts as kRowRead in another order. An entry added to a part reaches both
// directions, but a new part has to be joined in here and in kRowRead.
constexpr auto kRowWritten = std::tuple_cat(kHeadFields, kBodyFields, kTaxFields, kTailFields);
// Checking one of the two is enough, as they differ only in order.
static_assert(JsonFields::distinct(kRowRead));

} // namespace

CreditInvoice CreditInvoice::fromJson(const Json &j)
{
    return JsonFields::read<CreditInvoice>(j, kRowRead, "an invoice-list row");
}

Json CreditInvoice::toJson() const
{
    return JsonFields::write(*this, kRowWritten);
}

// Takes a reply without a "data" list as no rows, but a body that is not an object, such as a bare
// array of rows, fails.
QList<CreditInvoice> CreditInvoices::fromReply(const Json &body)
{
    requireObject(body, "the invoice list");
    return optList<CreditInvoice>(body, "data").value_or(QList<CreditInvoice>());
}

// Being noexcept, the moves promise that no member throws while it is moved; an exception there
// would end the program.
CreditInvoice::CreditInvoice() = default;
CreditInvoice::CreditInvoice(const CreditInvoice &) = default;
CreditInvoice::CreditInvoice(CreditInvoice &&) noexcept = default;
CreditInvoice &CreditInvoice::operator=(const CreditInvoice &) = default;
CreditInvoice &CreditInvoice::operator=(CreditInvoice &&) noexcept = default;
CreditInvoice::~CreditInvoice() = default;
