/*
 * Opens, closes and reports cashier shifts. An open shift is recorded twice: as a row in "shifts"
 * with status "open", and as "shift_id" in the user's row. openShift sets both and closeShift ends
 * both, so they must change together. todaySales only reads the shift row and works out the cash
 * total. Malformed input gets 422 and an unknown user 401, while a request that does not fit the
 * current state gets 200 with "status" 0.
 */
#include "back_office.h"

namespace {

using Json = BackOffice::Json;

// The pointer leads into "users", so the handlers update the stored row through it. Null means
// that no row belongs to the token.
Json *userOf(BackOffice &b, const BackOffice::Request &r)
{
    const qint64 id = b.userOfToken(r.token).value_or(-1);
    for (Json &u : b.data(QStringLiteral("users")))
        if (u.value("id", qint64(-1)) == id)
            return &u;
    return nullptr;
}

// Finds closed shifts as well as open ones, so a report still works after closing; closeShift
// checks the status itself. The pointer may dangle once a shift is appended.
Json *shiftOf(BackOffice &b, qint64 shiftId)
{
    for (Json &s : b.data(QStringLiteral("shifts")))
        if (s.value("id", qint64(-1)) == shiftId)
            return &s;
    return nullptr;
}

// The same text is used as the general message and as the only entry for the field.
BackOffice::Response invalid(const char *field, const char *message)
{
    return {422, Json{{"status", 0}, {"message", message}, {"errors", {{field, Json::array({message})}}}}, {}};
}

// Tests for an object and for the key first, so any body can be passed. A number sent as text,
// such as "50", does not count.
bool isNumber(const Json &body, const char *key)
{
    return body.is_object() && body.contains(key) && body[key].is_number();
}

// The payment methods of the store, each with nothing taken yet.
Json emptyMethods(BackOffice &b)
{
    Json methods = Json::array();
    // Start-up data without a list of payment methods gives the shift an empty list, not an error.
    const Json &init = b.data(QStringLiteral("init_data"));
    if (init.is_object() && init.contains("payment_methods") && init["payment_methods"].is_array())
        for (const Json &m : init["payment_methods"])
            methods.push_back(Json{{"statusIn", "in"},
                                   {"method_id", m.value("id", Json(nullptr))},
                                   {"amount", 0.0},
                                   {"text", m.value("text", Json(nullptr))},
                                   {"ar_name", m.value("ar_name", Json(nullptr))},
                                   {"en_name", m.value("en_name", Json(nullptr))},
                                   {"shortcut", Json(nullptr)}});
    return methods;
}

BackOffice::Response openShift(BackOffice &b, const BackOffice::Request &r)
{
    // The body is checked before the user, so a bad amount with an unknown token gets 422 and not
    // 401. An opening amount of 0 is valid.
    if (!isNumber(r.json, "open_cash"))
        return invalid("open_cash", "The open cash field is required.");
    const double openCash = r.json["open_cash"].get<double>();
    if (openCash < 0)
        return invalid("open_cash", "The open cash must be at least 0.");
    Json *user = userOf(b, r);
    if (!user)
        return {401, Json{{"message", "Unauthenticated."}}, {}};
    // A user has at most one open shift; a missing or null "shift_id" means none. Shifts of other
    // users do not matter here.
    if ((*user).contains("shift_id") && !(*user)["shift_id"].is_null())
        return {200, Json{{"status", 0}, {"message", "You already have an open shift."}}, {}};

    Json &shifts = b.data(QStringLiteral("shifts"));
    if (!shifts.is_array())
        shifts = Json::array();
    // New ids start at 100 and otherwise go one above the highest: no shifts gives 100, a highest
    // id of 104 gives 105, and a highest of 7 still gives 100.
    qint64 id = 100;
    for (const Json &s : shifts)
        id = std::max(id, s.value("id", qint64(0)) + 1);
    // The sales figures start at zero and the payment methods are copied in, so a later change to
    // the start-up data does not alter this shift.
    shifts.push_back(Json{{"id", id},
                          {"user_id", (*user)["id"]},
                          {"status", "open"},
                          {"open_cash", openCash},
                          {"close_cash", nullptr},
                          {"coming_form", r.json.value("coming_form", "")},
                          {"cashSales", 0.0},
                          {"totalSales", 0.0},
                          {"returnTotalSales", 0.0},
                          {"salesFutures", 0.0},
                          {"cashExpenses", 0.0},
                          {"methods", emptyMethods(b)}});
    (*user)["shift_id"] = id;
    (*user)["status_shift"] = 1;
    return {200,
            Json{{"status", 1},
                 {"message", "The shift has been opened."},
                 {"data", {{"id", id}, {"open_cash", openCash}, {"user_id", (*user)["id"]}}}},
            {}};
}

BackOffice::Response closeShift(BackOffice &b, const BackOffice::Request &r)
{
    // Either field missing is reported under "close_cash".
    if (!isNumber(r.json, "close_cash") || !isNumber(r.json, "shift_id"))
        return invalid("close_cash", "The close cash and shift fields are required.");
    Json *user = userOf(b, r);
    if (!user)
        return {401, Json{{"message", "Unauthenticated."}}, {}};
    // Any number passes the check above, and a fraction is cut off here: 100.9 means shift 100.
    const qint64 shiftId = r.json["shift_id"].get<qint64>();
    Json *shift = shiftOf(b, shiftId);
    // An unknown shift, one already closed and one of another user get the same answer. Closing
    // twice therefore cannot overwrite the first "close_cash". The null test must come first.
    if (!shift || (*shift)["status"] != "open" || (*shift)["user_id"] != (*user)["id"])
        return {200, Json{{"status", 0}, {"message", "There is no open shift with this id."}}, {}};
    (*shift)["status"] = "closed";
    (*shift)["close_cash"] = r.json["close_cash"];
    (*shift)["account_id"] = r.json.value("account_id", Json(nullptr));
    (*user)["shift_id"] = nullptr;
    (*user)["status_shift"] = 0;
    return {200, Json{{"status", 1}, {"message", "The shift has been closed."}}, {}};
}

BackOffice::Response todaySales(BackOffice &b, const BackOffice::Request &r)
{
    bool ok = false;
    // Missing or non-numeric text leaves ok false and is answered as an unknown shift, instead of
    // looking for shift 0.
    const qint64 shiftId = r.query.queryItemValue(QStringLiteral("shift_id")).toLongLong(&ok);
    const Json *shift = ok ? shiftOf(b, shiftId) : nullptr;
    if (!shift)
        return {200, Json{{"status", 0}, {"message", "There is no shift with this id."}}, {}};
    const double openCash = shift->value("open_cash", 0.0);
    const double cashSales = shift->value("cashSales", 0.0);
    // The cash box is opening cash plus cash sales minus cash expenses: 200 + 350 - 40 gives 510.
    // Total sales and returns are reported but do not enter the sum. A figure the row lacks counts
    // as 0.
    Json totals{{"open_cash", openCash},
                {"cashSales", cashSales},
                {"totalSales", shift->value("totalSales", 0.0)},
                {"returnTotalSales", shift->value("returnTotalSales", 0.0)},
                {"totalCashBox", openCash + cashSales - shift->value("cashExpenses", 0.0)},
                {"salesFutures", shift->value("salesFutures", 0.0)},
                {"cashExpenses", shift->value("cashExpenses", 0.0)},
                {"methods", shift->value("methods", Json::array())}};
    return {200, Json{{"status", 1}, {"TodaySales", totals}}, {}};
}

} // namespace

// "/app/shift", "/app/close-shift" and "/app/report-today-sales": the
// signed-in cashier's shift, kept in data/shifts.json and the users' "shift_id".
void registerShiftRoutes(BackOffice &bo)
{
    // The id returned by the first route is what the other two expect as "shift_id", in the body
    // for closing and in the query for the report.
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/shift"), openShift);
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/close-shift"), closeShift);
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/report-today-sales"), todaySales);
}
