/*
 * Converts finished sales between the record and JSON, singly and as lists. One table names each
 * key with its member or with a pair of custom functions, and read and write both run over it.
 * What the table cannot express is added around it: the fixed tax rate after reading, the language
 * after writing.
 */
#include "core/model/invoice.h"

#include <algorithm>

#include "core/model/json_fields.h"
#include "core/model/tables/order.h"

using namespace JsonRead;

QString Invoice::lastQrPart(const QString &text)
{
    // "a,b,c" has its last comma at index 3, so mid(4) gives "c". A text ending in a comma gives
    // an empty text.
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    return comma < 0 ? text : text.mid(comma + 1);
}

namespace {

using JsonFields::field;

void readQr(Invoice &i, const Json &j, const char *key)
{
    // The member is touched only when the key holds a text. Since the cut part has no comma left,
    // reading a written sale again does not change it.
    if (const auto qr = optString(j, key))
        i.zatcaQR = Invoice::lastQrPart(*qr);
}

constexpr auto kInvoiceFields = std::make_tuple(
    // A sale's lines keep the prices they were sold at.
    JsonFields::custom<Invoice>(
        "products",
        [](Invoice &i, const Json &j, const char *key) {
            // Without an array the member stays unset, while [] gives a set but empty list. Lines
            // are collected aside, so a line that throws leaves no half-filled list.
            if (const Json *lines = optArray(j, key)) {
                QList<Product> out;
                out.reserve(qsizetype(lines->size()));
                for (const Json &line : *lines)
                    out.append(Product::soldLineFromJson(line));
                i.products = std::move(out);
            }
        },
        [](const Invoice &i) { return JsonWrite::list(i.products); }),
    field<&Invoice::payments>("payments"),
    // A sale without its own advance payments has them in its payment lines.
    JsonFields::custom<Invoice>(
        "advanced_payment",
        [](Invoice &i, const Json &j, const char *key) {
            // The fallback reads the same "payments" array a second time, as another type. Such a
            // sale then holds its lines in both members, and toJson writes both.
            i.advancedPayment = optList<AdvancedPayment>(j, key);
            if (!i.advancedPayment)
                i.advancedPayment = optList<AdvancedPayment>(j, "payments");
        },
        [](const Invoice &i) { return JsonWrite::list(i.advancedPayment); }),
    field<&Invoice::customerId>("customer_id"),
    field<&Invoice::customer>("offline_customer"),
    field<&Invoice::tableId>("table_id", JsonFields::Omit),
    field<&Invoice::orderId>("order_id", JsonFields::Omit),
    field<&Invoice::couponId>("coupon_id"),
    field<&Invoice::driverId>("driver_id"),
    field<&Invoice::subTotal>("sub_total"),
    field<&Invoice::total>("total"),
    field<&Invoice::wantedAmount>("wanted_amount"),
    field<&Invoice::taxesType>("taxes_type"),
    field<&Invoice::tax>("tax", JsonFields::WriteZero),
    field<&Invoice::discount>("discount"),
    field<&Invoice::discountRate>("discount_rate"),
    field<&Invoice::shiftId>("shift_id"),
    field<&Invoice::paymentStatus>("payment_status"),
    field<&Invoice::employeeNote>("employee_note"),
    field<&Invoice::type>("type"),
    field<&Invoice::comingFrom>("coming_from"),
    field<&Invoice::invoiceDate>("invoice_date"),
    field<&Invoice::invoiceNo>("invoice_no"),
    field<&Invoice::url>("url"),
    field<&Invoice::approvalCode>("approve_code"),
    field<&Invoice::referenceNo>("terminal_reference_number"),
    field<&Invoice::transactionNo>("trans_no"),
    field<&Invoice::orderNo>("order_no"),
    // Any value but one of the three member names gives no order type.
    JsonFields::custom<Invoice>(
        "order_type",
        [](Invoice &i, const Json &j, const char *key) {
            // Looked up directly so that a value of another kind is passed over; only a text
            // reaches fromString.
            const auto orderType = j.find(key);
            if (orderType != j.end() && orderType->is_string())
                i.orderType = OrderTypeEx::fromString(toQString(*orderType));
        },
        [](const Invoice &i) {
            return i.orderType ? Json(OrderTypeEx::name(*i.orderType).toStdString()) : Json(nullptr);
        }),
    field<&Invoice::charityAccountId>("charity_account_id"),
    field<&Invoice::donationValue>("donation"),
    // The language the sale is written in (toJson's); never read.
    JsonFields::custom<Invoice>("lang", nullptr, [](const Invoice &) { return Json(std::string()); }),
    JsonFields::custom<Invoice>("new_qr", readQr, [](const Invoice &i) { return JsonWrite::value(i.zatcaQR); }),
    field<&Invoice::points>("use_point"));
static_assert(JsonFields::distinct(kInvoiceFields));

} // namespace

Invoice Invoice::fromJson(const Json &j)
{
    Invoice i = JsonFields::read<Invoice>(j, kInvoiceFields, "a sale");
    // Set after the table has run, whatever the JSON holds, because the table has no entry for the
    // rate.
    i.taxRate = 15;
    return i;
}

bool Invoice::keepableCardReference(const QString &text)
{
    // The size counts UTF-16 units: 40 pass, 41 do not.
    if (text.isEmpty() || text.size() > maxCardReference)
        return false;
    // Each unit is judged alone, so a character above U+FFFF, stored as two surrogates, is
    // refused. Format characters such as direction marks are refused too, as they would be
    // invisible in the kept text.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isPrint() && c.category() != QChar::Other_Format && !c.isSurrogate();
    });
}

Json Invoice::toJson(const QString &language) const
{
    Json j = JsonFields::write(*this, kInvoiceFields);
    // The table's writers see only the sale, not the session, so the value written under this key
    // is replaced here.
    j["lang"] = language.toStdString();
    return j;
}

QList<Invoice> Invoices::fromJson(const Json &list)
{
    requireArray(list, "the sale list");
    QList<Invoice> out;
    out.reserve(qsizetype(list.size()));
    // Nothing is caught here: if one sale throws, the whole list fails and no partial list is
    // returned.
    for (const Json &e : list)
        out.append(Invoice::fromJson(e));
    return out;
}

Json Invoices::toJson(const QList<Invoice> &invoices, const QString &language)
{
    Json list = Json::array();
    for (const Invoice &i : invoices)
        list.push_back(i.toJson(language));
    return list;
}

Order Invoice::toOrder() const
{
    // Needs the full Order type, which the header only declares; that is why order.h is included
    // in this unit.
    return Order::fromInvoice(*this);
}

Invoice::Invoice() = default;
Invoice::Invoice(const Invoice &) = default;
Invoice::Invoice(Invoice &&) noexcept = default;
Invoice &Invoice::operator=(const Invoice &) = default;
Invoice &Invoice::operator=(Invoice &&) noexcept = default;
Invoice::~Invoice() = default;
