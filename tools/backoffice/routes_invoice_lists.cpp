/*
 * Lists invoices and takes payments on them, over two collections that share the fields used for
 * filtering. listInvoices picks rows by store and payment status or by shift, and reshapes posted
 * sales through rowOfSale while credit invoices go out as stored. payInvoice finds one row through
 * creditInvoice, checks the whole request and then changes that row in place. Because both work on
 * the same stored rows, a payment shows in the next list: a part-paid invoice stays in the default
 * store list and a settled one leaves it.
 */
#include <QDateTime>
#include <QSet>
#include <cmath>

#include "back_office.h"

// "/app/invoices-v2" (a shift's invoices, or a store's unpaid and partly
// paid credit invoices) and "/api/pay-invoice" (a payment on a credit
// invoice). Rows come from the demo "credit_invoices" and from the sales
// posted through "/app/invoice" ("invoices"). A list without a filter is
// refused rather than answered with everything. Payments are checked in
// whole halalas and never take more than what is left; a payment's
// "discount" is money taken off what is left, beside the amount paid.

namespace {

using Json = BackOffice::Json;

qint64 halalas(double amount)
{
    // Rounding matters because decimal amounts are rarely exact in binary: 19.99 * 100 falls just
    // short of 1999 and would lose a halala if cut off.
    return std::llround(amount * 100);
}

BackOffice::Response refused(int status, const std::string &field, const std::string &message)
{
    // The same message appears at the top level and under the field's name in "errors". Each
    // refusal built here names one field only.
    return {status, Json{{"status", 0}, {"message", message}, {"errors", {{field, Json::array({message})}}}}, {}};
}

QSet<qint64> idsOf(const QString &list)
{
    // Parts that are not integers are skipped and repeats collapse, so "1, 2,x,2" gives {1, 2}. A
    // text with no usable id gives an empty set, which the caller has to handle.
    QSet<qint64> ids;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids.insert(id);
    }
    return ids;
}

Json valueOr(const Json &from, const char *key, bool (Json::*is)() const noexcept)
{
    // The last parameter is a type test such as &Json::is_number, so a value of the wrong type
    // becomes null instead of reaching the row. contains() comes first because reading a missing
    // key from a const object is not allowed; it is also false for anything that is not an object.
    return from.contains(key) && (from[key].*is)() ? from[key] : Json(nullptr);
}

Json methodNameOf(BackOffice &b, const Json &payments)
{
    // Only the first payment decides the name, so a sale split over two methods shows just one of
    // them. The result is null when there is no payment or the method is not in the
    // "payment_methods" of "init_data".
    if (!payments.is_array() || payments.empty() || !payments[0].is_object())
        return nullptr;
    const Json method = payments[0].value("method_id", Json(nullptr));
    const Json &init = b.data(QStringLiteral("init_data"));
    if (init.is_object() && init.contains("payment_methods"))
        for (const Json &m : init["payment_methods"])
            if (m.value("id", Json(nullptr)) == method)
                return m.value("en_name", Json(nullptr));
    return nullptr;
}

// A sale posted through "/app/invoice", as a list row.
Json rowOfSale(BackOffice &b, const Json &sale)
{
    Json row = Json::object();
    // Every listed key is present in the row even when the sale lacks it; it is then null. The
    // three loops differ only in the type they accept.
    for (const char *key : {"id", "store_id", "status", "payment_status", "customer_id", "shift_id"})
        row[key] = valueOr(sale, key, &Json::is_number_integer);
    for (const char *key : {"tax", "discount", "total", "wanted_amount", "full_total", "sub_total"})
        row[key] = valueOr(sale, key, &Json::is_number);
    for (const char *key : {"invoice_no", "created_at", "invoice_date", "order_status", "order_payment_status",
                            "new_qr", "employee_note"})
        row[key] = valueOr(sale, key, &Json::is_string);
    row["taxes_type"] = Json::array();
    row["method_name"] = methodNameOf(b, sale.value("payments", Json(nullptr)));
    row["store_name"] = "Zorvi Demo Store";
    Json products = Json::array();
    if (sale.contains("products") && sale["products"].is_array())
        for (const Json &p : sale["products"]) {
            Json line = Json::object();
            // A sale line calls the product's id "product_id", while a list row calls it "id".
            line["id"] = valueOr(p, "product_id", &Json::is_number_integer);
            line["ar_name"] = valueOr(p, "ar_name", &Json::is_string);
            line["en_name"] = valueOr(p, "en_name", &Json::is_string);
            line["price"] = valueOr(p, "price", &Json::is_number);
            line["count"] = valueOr(p, "count", &Json::is_number);
            products.push_back(line);
        }
    row["products"] = products;
    row["payments"] = sale.value("payments", Json::array());
    return row;
}

BackOffice::Response listInvoices(BackOffice &b, const BackOffice::Request &r)
{
    Json rows = Json::array();
    // A store filter wins over a shift filter when the query has both; "shift_id" is then not
    // read.
    if (r.query.hasQueryItem(QStringLiteral("stores"))) {
        const QSet<qint64> stores = idsOf(r.query.queryItemValue(QStringLiteral("stores")));
        QSet<qint64> statuses = idsOf(r.query.queryItemValue(QStringLiteral("payment_status")));
        if (stores.isEmpty())
            return refused(422, "stores", "The stores field is required.");
        // With no usable status in the query the list falls back to 0 and 3. payInvoice sets 3
        // while something is left to pay and 1 when nothing is, so settled invoices are left out
        // unless asked for.
        if (statuses.isEmpty())
            statuses = {0, 3};
        // The same test serves both collections. A row without a store or a status is read as -1,
        // which matches only if the query asks for -1.
        const auto wanted = [&](const Json &row) {
            return stores.contains(row.value("store_id", qint64(-1)))
                   && statuses.contains(row.value("payment_status", qint64(-1)));
        };
        for (const Json &row : b.data(QStringLiteral("credit_invoices")))
            if (wanted(row))
                rows.push_back(row);
        // The filter runs on the stored sale, and only matches are converted into rows.
        for (const Json &sale : b.data(QStringLiteral("invoices")))
            if (wanted(sale))
                rows.push_back(rowOfSale(b, sale));
    } else if (r.query.hasQueryItem(QStringLiteral("shift_id"))) {
        bool ok = false;
        const qint64 shift = r.query.queryItemValue(QStringLiteral("shift_id")).toLongLong(&ok);
        if (!ok)
            return refused(422, "shift_id", "The shift id must be an integer.");
        // A shift list draws on the posted sales only, whatever their payment status; the demo
        // credit invoices are not searched.
        for (const Json &sale : b.data(QStringLiteral("invoices")))
            if (sale.value("shift_id", qint64(-1)) == shift)
                rows.push_back(rowOfSale(b, sale));
    } else {
        return refused(422, "shift_id", "A shift or a store is required.");
    }
    return {200, Json{{"status", 1}, {"data", rows}}, {}};
}

Json *creditInvoice(BackOffice &b, qint64 id)
{
    // The demo credit invoices are searched first, so they win if a posted sale has the same id.
    // The pointer leads into the stored collection, which is how payInvoice changes the invoice
    // itself.
    for (const char *collection : {"credit_invoices", "invoices"})
        for (Json &row : b.data(QString::fromLatin1(collection)))
            if (row.value("id", qint64(-1)) == id)
                return &row;
    return nullptr;
}

BackOffice::Response payInvoice(BackOffice &b, const BackOffice::Request &r)
{
    const Json &body = r.json;
    if (!body.is_object())
        return refused(422, "invoice_id", "The payment must be an object.");
    // Checks stop at the first bad field. They also make the typed reads further down valid, since
    // get<>() throws on a value of the wrong type.
    for (const char *key : {"invoice_id", "method_id", "account_id", "payment_shift_id"})
        if (!body.contains(key) || !body[key].is_number_integer())
            return refused(422, key, std::string("The ") + key + " field must be an integer.");
    for (const char *key : {"amount", "discount"})
        if (!body.contains(key) || !body[key].is_number() || body[key].get<double>() < 0)
            return refused(422, key, std::string("The ") + key + " must be a number of at least 0.");
    if (!body.contains("created_at") || !body["created_at"].is_string())
        return refused(422, "created_at", "The created at field is required.");

    Json *row = creditInvoice(b, body["invoice_id"].get<qint64>());
    if (!row)
        return {404, Json{{"status", 0}, {"message", "Invoice not found"}}, {}};
    const Json left = row->value("wanted_amount", Json(nullptr));
    // What is left comes from "wanted_amount", which each payment updates. An invoice without a
    // number there counts as wholly unpaid, so its total is due.
    const qint64 due = halalas(left.is_number() ? left.get<double>() : row->value("total", 0.0));
    const qint64 off = halalas(body["discount"].get<double>());
    // From here on paid includes the discount, since both reduce what is left. An amount of 0 with
    // a discount of 10 is therefore a valid payment of 1000 halalas.
    const qint64 paid = halalas(body["amount"].get<double>()) + off;
    if (paid <= 0)
        return refused(422, "amount", "The amount must be more than 0.");
    // Paying exactly what is left is allowed. Together with the check above, this refuses any
    // payment on an invoice with nothing due.
    if (paid > due)
        return refused(422, "amount", "The amount is more than the remaining on the invoice.");

    // All refusals lie above this point, so a rejected payment changes nothing. With 40.00 left,
    // an amount of 30 and a discount of 5, paid is 3500 and rest is 500: "wanted_amount" becomes
    // 5.0 and the status 3.
    const qint64 rest = due - paid;
    (*row)["wanted_amount"] = double(rest) / 100.0;
    (*row)["payment_status"] = rest == 0 ? 1 : 3;
    // Indexing creates the key as null when the invoice has had no payment yet, and the check
    // below turns that into an empty array.
    Json &advances = (*row)["advanced_payment"];
    if (!advances.is_array())
        advances = Json::array();
    // The new entry is built before it is appended, so size() still counts the earlier payments
    // and the first one gets id 1.
    advances.push_back(Json{{"amount", body["amount"]},
                            {"discount", double(off) / 100.0},
                            {"created_at", body["created_at"]},
                            {"method_id", body["method_id"]},
                            {"account_id", body["account_id"]},
                            {"id", qint64(advances.size()) + 1}});
    // The message in the language the request asked for, as the back office answers.
    const bool arabic = r.headers.value(QStringLiteral("lang")) == QLatin1String("ar");
    // The remaining amount is read back from the stored row, so the caller sees the value the next
    // payment will be checked against.
    return {200,
            Json{{"status", 1},
                 {"message", arabic ? "تم حفظ الدفعة بنجاح" : "Payment saved successfully"},
                 {"wanted_amount", (*row)["wanted_amount"]}},
            {}};
}

} // namespace

void registerInvoiceListRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/invoices-v2"), listInvoices);
    bo.route(QStringLiteral("POST"), QStringLiteral("/api/pay-invoice"), payInvoice);
}
