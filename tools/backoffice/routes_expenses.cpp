/*
 * Takes in expense vouchers and lists the suppliers they may name. addExpenses passes the body to
 * validateExpense, which collects every field error it can find, and stores the voucher only when
 * that object comes back empty. Amounts are turned into whole halalas before they are compared, so
 * sums are exact integers. The supplier list and the supplier check read the same "suppliers"
 * collection, so an id taken from the list is accepted in a voucher.
 */
#include <QRegularExpression>
#include <cmath>

#include "back_office.h"

// Expense vouchers and the suppliers they are bought from. A voucher is
// checked as the real back office checks it; refusals are 422 replies with
// "status" 0 and field errors under "errors". Accepted vouchers are kept in
// the "expenses" collection.

namespace {

using Json = BackOffice::Json;

// Amounts arrive as numbers or as two-decimal texts; none when neither.
std::optional<qint64> expenseHalalas(const Json &value)
{
    // The amount is rounded to the nearest hundredth, not cut off: 19.99 * 100 comes out just
    // under 1999 in binary floating point, and llround brings it back to 1999.
    double amount = 0;
    if (value.is_number()) {
        amount = value.get<double>();
    } else if (value.is_string()) {
        bool ok = false;
        amount = QString::fromStdString(value.get<std::string>()).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(amount))
        return std::nullopt;
    return std::llround(amount * 100);
}

Json field(const Json &body, const char *key)
{
    // An absent key and an explicit null give the same result, so the checks built on this treat
    // both as not sent.
    const auto it = body.find(key);
    return it == body.end() ? Json(nullptr) : *it;
}

bool knownSupplier(BackOffice &b, const Json &id)
{
    for (const Json &s : b.data(QStringLiteral("suppliers"))) {
        const Json sid = s.value("id", Json(nullptr));
        // A supplier stored with the text id "7" also matches the number 7. It does not work the
        // other way round: the text "7" does not match a stored number 7.
        if (sid == id || (sid.is_string() && id.is_number_integer() && sid.get<std::string>() == std::to_string(id.get<qint64>())))
            return true;
    }
    return false;
}

Json validateExpense(BackOffice &b, const Json &body)
{
    Json errors = Json::object();
    const Json items = field(body, "items");
    if (!items.is_array() || items.empty()) {
        errors["items"] = Json::array({"The items field is required."});
    } else {
        for (size_t i = 0; i < items.size(); ++i) {
            const Json &line = items[i];
            // The count goes through the same conversion as money, so fractions work in
            // hundredths: 0.5 becomes 50 and passes, while 0.004 rounds to 0 and is refused.
            const auto count = line.is_object() ? expenseHalalas(field(line, "count")) : std::nullopt;
            // The error key carries the position of the line counted from 0, for example
            // "items.0.count", so each bad line gets its own entry.
            if (!count || *count <= 0)
                errors["items." + std::to_string(i) + ".count"] = Json::array({"The count must be greater than 0."});
            const auto price = line.is_object() ? expenseHalalas(field(line, "price")) : std::nullopt;
            if (!price || *price < 0)
                errors["items." + std::to_string(i) + ".price"] = Json::array({"The price must be at least 0."});
        }
    }
    const Json payments = field(body, "payments");
    const auto total = expenseHalalas(field(body, "total"));
    if (!total) {
        // Without a readable total there is nothing to compare the payments with, so they are not
        // checked and only the total is reported.
        errors["total"] = Json::array({"The total field is required."});
    } else if (!payments.is_array() || payments.empty()) {
        errors["payments"] = Json::array({"The payments field is required."});
    } else {
        // Payments of 60.50 and 39.50 add up to 6050 + 3950 = 10000 and match a total of 100
        // exactly. One bad amount makes the sum meaningless, so it is reported in place of the
        // comparison. A total of 0 still needs a payment entry, with amount 0.
        qint64 paid = 0;
        bool valid = true;
        for (const Json &p : payments) {
            const auto amount = p.is_object() ? expenseHalalas(field(p, "amount")) : std::nullopt;
            if (!amount || *amount < 0)
                valid = false;
            else
                paid += *amount;
        }
        if (!valid)
            errors["payments"] = Json::array({"Each payment amount must be at least 0."});
        else if (paid != *total)
            errors["payments"] = Json::array({"The payments must equal the total."});
    }
    const Json supplier = field(body, "supplier_id");
    // The supplier is optional: absent or null passes, and anything else must be known.
    if (!supplier.is_null() && !knownSupplier(b, supplier))
        errors["supplier_id"] = Json::array({"The selected supplier id is invalid."});
    static const QRegularExpression day(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const Json date = field(body, "date");
    if (!date.is_string() || !day.match(QString::fromStdString(date.get<std::string>())).hasMatch())
        errors["date"] = Json::array({"The date does not match the format Y-m-d."});
    if (field(body, "type_expense") != "expenses")
        errors["type_expense"] = Json::array({"The selected type expense is invalid."});
    return errors;
}

BackOffice::Response addExpenses(BackOffice &b, const BackOffice::Request &r)
{
    if (!r.json.is_object())
        return {422, Json{{"status", 0}, {"message", "The given data was invalid."},
                          {"errors", {{"body", Json::array({"The request body must be a JSON object."})}}}}, {}};
    const Json errors = validateExpense(b, r.json);
    if (!errors.empty())
        return {422, Json{{"status", 0}, {"message", "The given data was invalid."}, {"errors", errors}}, {}};
    // A reference, so turning a value that is not an array into an empty one changes the stored
    // collection and gives push_back a list to add to.
    Json &kept = b.data(QStringLiteral("expenses"));
    if (!kept.is_array())
        kept = Json::array();
    Json voucher = r.json;
    // The id is the voucher's position counted from 1, which stays unique as long as vouchers are
    // only ever appended. It overwrites any "id" sent in the body.
    voucher["id"] = qint64(kept.size()) + 1;
    kept.push_back(voucher);
    return {201, Json{{"status", 1}, {"message", "Expense added successfully"}, {"data", {{"id", voucher["id"]}}}}, {}};
}

BackOffice::Response suppliers(BackOffice &b, const BackOffice::Request &)
{
    return {200, Json{{"status", 1}, {"suppliers", b.data(QStringLiteral("suppliers"))}}, {}};
}

} // namespace

void registerExpenseRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/api/supplier-selection"), suppliers);
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/expenses"), addExpenses);
}
