/*
 * Takes posted sales through checking, storing and answering. Both handlers first gather field
 * errors with validateSale and refuseListed, and any error ends the request with 422 before a sale
 * is written. After that sellerOf turns the token into user, store and site, and keep either finds
 * the stored sale or builds one with storedInvoice, appends it and applies its effects on orders,
 * tables and points. All lasting state lives in the collections of BackOffice::data(), apart from
 * a process-wide map of observers that syncInvoices calls on arrival and after storing.
 */
#include "routes_invoices.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <algorithm>

#include "back_office.h"

// "/app/invoice" (one sale) and "/app/sync-invoices" (a batch of sales kept
// offline). Sales are stored under the store of the signed-in user; a repeated
// "invoice_no" of the same store is the same sale: it is answered as accepted
// again and never stored twice. A batch is all or nothing.

namespace {

using Json = BackOffice::Json;

// The map is keyed by address and owns no BackOffice. Being a function-local static, it is built
// on first use, and the returned reference lets the setter, the cleanup and the sync handler share
// one map.
QHash<const BackOffice *, std::function<void(int, SyncPoint)>> &observers()
{
    static QHash<const BackOffice *, std::function<void(int, SyncPoint)>> o;
    return o;
}

// The zeros remain when the token belongs to nobody or the user's row lacks the field.
struct Seller
{
    qint64 userId = 0;
    qint64 storeId = 0;
    qint64 siteId = 0;
};

// An unknown token becomes user 0. A row without an id reads as -1, so it cannot be taken for that
// user.
Seller sellerOf(BackOffice &b, const BackOffice::Request &r)
{
    Seller s;
    s.userId = b.userOfToken(r.token).value_or(0);
    for (const Json &u : b.data(QStringLiteral("users")))
        if (u.value("id", qint64(-1)) == s.userId) {
            s.storeId = u.value("store_id", qint64(0));
            s.siteId = u.value("site_id", qint64(0));
        }
    return s;
}

// Builds the shape {"total": ["message", ...]}: the first message for a field creates its list and
// later ones are appended.
void addError(Json &errors, const std::string &field, const std::string &message)
{
    if (!errors.contains(field))
        errors[field] = Json::array();
    errors[field].push_back(message);
}

// The field errors of one sale, as the back office's validator words them.
Json validateSale(const Json &sale, const std::string &prefix = {})
{
    // Starts as an object, not null, because syncInvoices merges the result with update(), which
    // accepts only objects. An empty object means the sale is valid.
    Json errors = Json::object();
    if (!sale.is_object()) {
        // Drops the final dot of the prefix, so a bad batch entry is reported as "invoices.3" and
        // a single sale as "invoice". Returning here gives one error instead of one for each
        // missing field.
        addError(errors, prefix.empty() ? "invoice" : prefix.substr(0, prefix.size() - 1), "The invoice must be an object.");
        return errors;
    }
    // The condition is computed before the call, so each one must test contains() before it
    // indexes: reading a missing key of a const Json is undefined behaviour.
    const auto need = [&](const char *key, bool ok, const char *message) {
        if (!ok)
            addError(errors, prefix + key, message);
    };
    need("invoice_no", sale.contains("invoice_no") && sale["invoice_no"].is_string()
                           && !sale["invoice_no"].get<std::string>().empty(),
         "The invoice no field is required.");
    need("invoice_date", sale.contains("invoice_date") && sale["invoice_date"].is_string()
                             && !sale["invoice_date"].get<std::string>().empty(),
         "The invoice date field is required.");
    // Only the list itself is checked. Entries that are not objects pass and are dealt with in
    // storedProducts.
    need("products", sale.contains("products") && sale["products"].is_array() && !sale["products"].empty(),
         "The products field is required.");
    // Zero is accepted, but a number sent as text, such as "12", is refused.
    need("total", sale.contains("total") && sale["total"].is_number() && sale["total"].get<double>() >= 0,
         "The total must be a number of at least 0.");
    // Payments are optional: a missing or null value passes and is later stored as an empty list.
    need("payments", !sale.contains("payments") || sale["payments"].is_null() || sale["payments"].is_array(),
         "The payments must be a list.");
    // The list must be present but may be empty. It is checked only; storedInvoice does not copy
    // it.
    need("taxes_type", sale.contains("taxes_type") && sale["taxes_type"].is_array(), "The taxes type must be a list.");
    return errors;
}

Json refusal(const Json &errors)
{
    return Json{{"status", 0}, {"message", "The given data was invalid."}, {"errors", errors}};
}

// Copies key when its value has the kind the client's reader expects.
void copyIf(const Json &from, Json &to, const char *key, bool (Json::*is)() const noexcept)
{
    // The key is written in either case, so a reader finds null rather than a missing field. For
    // example, a "count" of "2" fails is_number and is stored as null.
    if (from.contains(key) && (from[key].*is)())
        to[key] = from[key];
    else
        to[key] = nullptr;
}

// Two decimals with a point whatever the locale: 12.5 gives "12.50", and a missing or non-numeric
// amount gives "0.00".
std::string money(const Json &sale, const char *key)
{
    const double v = sale.contains(key) && sale[key].is_number() ? sale[key].get<double>() : 0.0;
    return QString::number(v, 'f', 2).toStdString();
}

// The ZATCA QR text: tag-length-value fields in Base64, behind a prefix the
// client cuts off at the last ",".
std::string qrText(const Json &sale, const QDateTime &at)
{
    QByteArray tlv;
    // The length takes a single byte, so a value may have at most 255 bytes. It counts UTF-8
    // bytes, not characters. The 16-byte seller name becomes tag 1, length 16, then the text.
    const auto field = [&tlv](char tag, const std::string &value) {
        tlv.append(tag);
        tlv.append(char(value.size()));
        tlv.append(value.data(), qsizetype(value.size()));
    };
    field(1, "Zorvi Demo Store");
    field(2, "300000000000003");
    // This is the moment of storing, not the sale's "invoice_date", so a sale kept offline carries
    // the later time here.
    field(3, at.toString(Qt::ISODate).toStdString());
    field(4, money(sale, "total"));
    field(5, money(sale, "tax"));
    // Base64 text contains no comma, so the last "," is always the one ending this prefix.
    return "data:text/plain;base64," + tlv.toBase64().toStdString();
}

// The options chosen on a posted line (its groups hold only the choices),
// each naming its group, as the back office keeps them.
Json chosenOptions(const Json &line)
{
    // The result is one flat list: a group with two choices and a group with one give three
    // entries. A line without "extra" gives an empty list.
    Json out = Json::array();
    if (!line.contains("extra") || !line["extra"].is_array())
        return out;
    for (const Json &group : line["extra"]) {
        if (!group.is_object() || !group.contains("sup_options") || !group["sup_options"].is_array())
            continue;
        // The Arabic name wins when it is text. Otherwise the English value is taken as it is, or
        // null when that is missing too.
        const Json name = group.contains("ar_text") && group["ar_text"].is_string() ? group["ar_text"]
                          : group.contains("en_text")                           ? group["en_text"]
                                                                                 : Json(nullptr);
        for (const Json &o : group["sup_options"]) {
            if (!o.is_object())
                continue;
            Json option = Json::object();
            // Missing keys become null, so each stored option has the same keys.
            for (const char *key : {"ar_text", "en_text", "price_type", "price", "price_calc_type"})
                option[key] = o.contains(key) ? o[key] : Json(nullptr);
            option["option_name"] = name;
            out.push_back(option);
        }
    }
    return out;
}

Json storedProducts(const Json &sale)
{
    // The result must depend on the posted sale alone. otherSale runs this conversion again on a
    // repeated post and compares it with the stored lines, so a time, counter or random id added
    // here would make each repeat look like a different sale.
    Json lines = Json::array();
    for (const Json &p : sale["products"]) {
        Json line = Json::object();
        // An entry that is not an object still takes its place as an empty line, which keeps the
        // positions and the number of lines.
        if (!p.is_object()) {
            lines.push_back(line);
            continue;
        }
        copyIf(p, line, "count", &Json::is_number);
        // The posted "id" is stored as "product_id", and only when it is an integer: 7 is kept,
        // while "7" or 7.5 becomes null.
        line["product_id"] = p.contains("id") && p["id"].is_number_integer() ? p["id"] : Json(nullptr);
        line["name"] = p.contains("en_name") && p["en_name"].is_string() ? p["en_name"] : Json(nullptr);
        copyIf(p, line, "barcode", &Json::is_string);
        copyIf(p, line, "ar_name", &Json::is_string);
        copyIf(p, line, "en_name", &Json::is_string);
        copyIf(p, line, "tax", &Json::is_number);
        copyIf(p, line, "tax_2", &Json::is_number);
        copyIf(p, line, "selling_price", &Json::is_number); // the net price the till charged
        // Unlike the fields above, a missing price becomes 0.0 and not null.
        line["price"] = p.contains("price") && p["price"].is_number() ? p["price"].get<double>() : 0.0;
        line["product_options"] = chosenOptions(p);
        lines.push_back(line);
    }
    return lines;
}

Json storedPayments(const Json &sale)
{
    // An entry that is not an object still yields a line, with its amount and both ids null.
    Json out = Json::array();
    if (!sale.contains("payments") || !sale["payments"].is_array())
        return out;
    for (const Json &p : sale["payments"]) {
        Json line = Json::object();
        line["amount"] = p.is_object() && p.contains("amount") && p["amount"].is_number() ? p["amount"] : Json(nullptr);
        // The return type is spelled out because the branches return different types.
        const auto id = [&](const char *key) -> Json {
            if (!p.is_object() || !p.contains(key))
                return nullptr;
            if (p[key].is_number_integer())
                return p[key];
            // Ids may arrive as text: "12" is stored as the number 12, and text that is no whole
            // number becomes 0.
            if (p[key].is_string())
                return QString::fromStdString(p[key].get<std::string>()).toLongLong();
            return nullptr;
        };
        line["method_id"] = id("method_id");
        line["account_id"] = id("account_id");
        out.push_back(line);
    }
    return out;
}

// The sale as the back office keeps it (the "invoice" of the reply).
Json storedInvoice(BackOffice &b, const Seller &seller, const Json &sale)
{
    // Read once, so the creation time, update time, order date and QR text of one sale agree.
    const QDateTime now = QDateTime::currentDateTime();
    Json &all = b.data(QStringLiteral("invoices"));
    // The id follows from the number of stored sales: with 4 stored, the next is 5. The caller
    // must append the result before this runs again, and stored sales must not be removed, or ids
    // would repeat.
    const qint64 id = qint64(all.size()) + 1;
    const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();

    Json inv = Json::object();
    copyIf(sale, inv, "customer_id", &Json::is_number_integer);
    // This and "employee_note" are copied whatever their type; the fields handled by copyIf become
    // null on a wrong one.
    inv["coupon_id"] = sale.value("coupon_id", Json(nullptr));
    copyIf(sale, inv, "sub_total", &Json::is_number);
    copyIf(sale, inv, "total", &Json::is_number);
    copyIf(sale, inv, "wanted_amount", &Json::is_number);
    copyIf(sale, inv, "tax", &Json::is_number);
    inv["tax_rate"] = 15;
    copyIf(sale, inv, "discount", &Json::is_number);
    copyIf(sale, inv, "discount_rate", &Json::is_number);
    copyIf(sale, inv, "shift_id", &Json::is_number_integer);
    copyIf(sale, inv, "payment_status", &Json::is_number_integer);
    inv["employee_note"] = sale.value("employee_note", Json(nullptr));
    copyIf(sale, inv, "type", &Json::is_string);
    copyIf(sale, inv, "coming_from", &Json::is_string);
    copyIf(sale, inv, "invoice_date", &Json::is_string);
    copyIf(sale, inv, "invoice_no", &Json::is_string);
    copyIf(sale, inv, "approve_code", &Json::is_string); // the card approval, as a refund needs it
    copyIf(sale, inv, "terminal_reference_number", &Json::is_string);
    copyIf(sale, inv, "trans_no", &Json::is_string);
    copyIf(sale, inv, "table_id", &Json::is_number_integer);
    copyIf(sale, inv, "order_id", &Json::is_number_integer);
    copyIf(sale, inv, "use_point", &Json::is_number);
    // Set the same for each sale, whatever payments were posted, as are the status and payment
    // state below.
    inv["remaining"] = 0.0;
    // The site, user and store come from the token, so values posted under these names have no
    // effect.
    inv["site_id"] = seller.siteId;
    inv["employee_id"] = seller.userId;
    inv["store_id"] = seller.storeId;
    inv["status"] = 1;
    inv["currency_rate"] = 1.0;
    inv["uuid"] = uuid;
    inv["updated_at"] = now.toString(Qt::ISODate).toStdString();
    inv["created_at"] = now.toString(Qt::ISODate).toStdString();
    inv["id"] = id;
    inv["url"] = (b.url() + QStringLiteral("/invoice/")).toStdString() + uuid;
    inv["order_date"] = now.date().toString(Qt::ISODate).toStdString();
    // Has to follow the copying of "total" above; before it, this would store null.
    inv["full_total"] = inv["total"];
    inv["created_at_time"] = now.time().toString(QStringLiteral("HH:mm:ss")).toStdString();
    inv["order_status"] = "done";
    inv["order_payment_status"] = "paid";
    inv["new_qr"] = qrText(sale, now);
    inv["products"] = storedProducts(sale);
    inv["store"] = Json{{"id", seller.storeId},
                        {"name", "Zorvi Demo Store"},
                        {"ar_name", "متجر زورفي التجريبي"},
                        {"en_name", "Zorvi Demo Store"}};
    inv["payments"] = storedPayments(sale);
    return inv;
}

// A sale that pays for an order closes it: the order is listed under
// "paid_orders" and the table holding it is free.
void closeOrder(BackOffice &b, const Json &inv)
{
    // copyIf leaves null here for a sale without an integer "order_id", and such a sale changes no
    // order or table.
    if (!inv.contains("order_id") || !inv["order_id"].is_number_integer())
        return;
    const qint64 orderId = inv["order_id"].get<qint64>();
    Json &paid = b.data(QStringLiteral("paid_orders"));
    if (!paid.is_array())
        paid = Json::array();
    // Listed even when no table holds the order, as with an order that was never seated.
    paid.push_back(orderId);
    Json &tables = b.data(QStringLiteral("tables"));
    if (!tables.is_array())
        return;
    // The loop does not stop at the first match, so each table holding the order is freed.
    for (Json &t : tables)
        if (t.contains("order") && t["order"].is_object() && t["order"].value("id", qint64(-1)) == orderId) {
            t["order"] = nullptr;
            t["availability"] = 0;
        }
}

// The stored sale of this store with this number, if any.
const Json *findSale(BackOffice &b, qint64 storeId, const Json &invoiceNo)
{
    // Store and number must both match, so "A-1" in two stores is two sales. The pointer leads
    // into the collection itself and may dangle once a sale is appended, so use it before that.
    for (const Json &inv : b.data(QStringLiteral("invoices")))
        if (inv.value("store_id", qint64(-1)) == storeId && inv.value("invoice_no", Json(nullptr)) == invoiceNo)
            return &inv;
    return nullptr;
}

// The points a sale spent leave its customer's balance.
void spendPoints(BackOffice &b, const Json &inv)
{
    if (!inv.value("customer_id", Json(nullptr)).is_number_integer() || !inv.value("use_point", Json(nullptr)).is_number())
        return;
    const double spent = inv["use_point"].get<double>();
    // Without this, a negative number of points would raise the balance.
    if (spent <= 0)
        return;
    for (Json &c : b.data(QStringLiteral("customers")))
        if (c.value("id", qint64(-1)) == inv["customer_id"].get<qint64>()) {
            // A balance that is missing or not a number counts as 0.
            const double held = c.value("points", Json(0)).is_number() ? c["points"].get<double>() : 0.0;
            // The balance stops at zero: 30 held and 12 spent leaves 18, while 30 held and 50
            // spent leaves 0.
            c["points"] = std::max(0.0, held - spent);
        }
}

// Whether a post repeating a stored number carries another sale than the
// one stored under it (another date, total or lines): a careful back office
// still answers it as the stored sale, so that post's sale is lost.
bool otherSale(const Json &stored, const Json &sale)
{
    // Numbers compare by value, so 10 and 10.0 are the same total. The posted lines go through
    // storedProducts first because the stored ones have that form. Other differences, such as
    // customer or payments, are not noticed.
    return stored.value("invoice_date", Json(nullptr)) != sale.value("invoice_date", Json(nullptr))
           || stored.value("total", Json(nullptr)) != sale.value("total", Json(nullptr))
           || stored.value("products", Json(nullptr)) != storedProducts(sale);
}

// Stores a valid sale once; a repeat is counted and answered with the first.
// A repeat that carries another sale is also listed under "invoice_reuses".
Json keep(BackOffice &b, const Seller &seller, const Json &sale)
{
    // The sale must have passed validateSale, since "invoice_no" is read without a check. The
    // pointer is used across further data() calls, so fetching other collections must not move the
    // stored sales.
    if (const Json *earlier = findSale(b, seller.storeId, sale["invoice_no"])) {
        Json &dups = b.data(QStringLiteral("invoice_duplicates"));
        // The first repeat sets the counter to 1, whatever non-integer value was there before.
        dups = dups.is_number_integer() ? dups.get<qint64>() + 1 : 1;
        if (otherSale(*earlier, sale)) {
            Json &reuses = b.data(QStringLiteral("invoice_reuses"));
            if (!reuses.is_array())
                reuses = Json::array();
            reuses.push_back(Json{{"invoice_no", sale["invoice_no"]},
                                  {"stored", Json{{"invoice_date", earlier->value("invoice_date", Json(nullptr))},
                                                  {"total", earlier->value("total", Json(nullptr))}}},
                                  {"posted", Json{{"invoice_date", sale.value("invoice_date", Json(nullptr))},
                                                  {"total", sale.value("total", Json(nullptr))}}}});
        }
        // Returns a copy and skips the steps below, so a repeat neither lists the order again nor
        // spends points twice.
        return *earlier;
    }
    // Must run before the append below, because the new id is taken from the current size.
    Json inv = storedInvoice(b, seller, sale);
    Json &all = b.data(QStringLiteral("invoices"));
    if (!all.is_array())
        all = Json::array();
    all.push_back(inv);
    closeOrder(b, inv);
    spendPoints(b, inv);
    return inv;
}

// A sale whose "invoice_no" a test listed under "refused_invoice_nos" is
// refused as a real back office refuses a sale it will not book (a closed
// shift, a product gone): 422 with a message.
void refuseListed(BackOffice &b, const Json &sale, const std::string &prefix, Json &errors)
{
    // An unset list is not an array and refuses nothing. Both handlers run this before looking for
    // a stored sale, so a listed number is refused even when its sale was accepted earlier.
    const Json &refused = b.data(QStringLiteral("refused_invoice_nos"));
    if (!refused.is_array() || !sale.is_object() || !sale.contains("invoice_no"))
        return;
    for (const Json &number : refused)
        if (number == sale["invoice_no"])
            addError(errors, prefix + "invoice_no",
                     "The invoice " + number.get<std::string>() + " cannot be booked: its shift is closed.");
}

BackOffice::Response postInvoice(BackOffice &b, const BackOffice::Request &r)
{
    Json errors = validateSale(r.json);
    refuseListed(b, r.json, {}, errors);
    // Nothing has been written up to here, so a refused sale leaves no trace.
    if (!errors.empty())
        return {422, refusal(errors), {}};
    const Seller seller = sellerOf(b, r);
    const Json inv = keep(b, seller, r.json);
    // A first post and a repeat get the same status and message; only the stored invoice inside
    // tells them apart, by its id and times.
    return {200,
            Json{{"site_id", seller.siteId},
                 {"status", 1},
                 {"currency", "SAR"},
                 {"currency_session", nullptr},
                 {"errors", nullptr},
                 {"message", "Invoice saved successfully"},
                 {"invoice", inv}},
            {}};
}

BackOffice::Response syncInvoices(BackOffice &b, const BackOffice::Request &r)
{
    // Counted before the body is checked, so malformed and refused requests also advance the
    // number given to the observer.
    Json &count = b.data(QStringLiteral("invoice_sync_requests"));
    count = count.is_number_integer() ? count.get<int>() + 1 : 1;
    const int request = count.get<int>();
    // The map is searched at each point, so an observer changed between the two takes effect. An
    // empty function stays in the map but is not called.
    const auto observe = [&](SyncPoint point) {
        const auto &obs = observers();
        if (const auto it = obs.constFind(&b); it != obs.constEnd() && *it)
            (*it)(request, point);
    };
    observe(SyncPoint::Received);

    if (!r.json.is_object() || !r.json.contains("invoices") || !r.json["invoices"].is_array())
        return {422, refusal(Json{{"invoices", Json::array({"The invoices field must be a list."})}}), {}};
    const Json &sales = r.json["invoices"];
    Json errors = Json::object();
    // The whole batch is checked before the second loop stores anything, which is what makes it
    // all or nothing. An empty list passes and is answered with an empty "data".
    for (size_t i = 0; i < sales.size(); ++i) {
        // The index in the prefix keeps the keys of different sales apart, as in
        // "invoices.2.total". refuseListed comes second because update() overwrites equal keys and
        // could drop its message.
        errors.update(validateSale(sales[i], "invoices." + std::to_string(i) + "."));
        refuseListed(b, sales[i], "invoices." + std::to_string(i) + ".", errors);
    }
    if (!errors.empty())
        return {422, refusal(errors), {}};

    const Seller seller = sellerOf(b, r);
    Json ids = Json::array();
    // Ids follow the posted order, so the client can match them by position. A number repeated
    // within the batch finds the sale stored a moment earlier: with 4 sales stored, two new posts
    // of "A-1" return 5 and 5.
    for (const Json &sale : sales)
        ids.push_back(keep(b, seller, sale)["id"]);
    // Reached only when the batch was accepted; a refused one reports Received alone.
    observe(SyncPoint::Stored);
    return {200, Json{{"status", 1}, {"message", "Invoices synced successfully"}, {"data", ids}}, {}};
}

} // namespace

void setInvoiceSyncObserver(BackOffice &bo, std::function<void(int, SyncPoint)> observer)
{
    auto &obs = observers();
    // Checked before the insert so that each BackOffice is connected once, however often its
    // observer changes. The cleanup keeps a later BackOffice at the same address from inheriting
    // the observer. The captured pointer serves only as a key and is not dereferenced.
    if (!obs.contains(&bo))
        QObject::connect(&bo, &QObject::destroyed, [key = &bo] { observers().remove(key); });
    obs.insert(&bo, std::move(observer));
}

void registerInvoiceRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/invoice"), postInvoice);
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/sync-invoices"), syncInvoices);
}
