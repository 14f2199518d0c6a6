#include "back_office.h"

namespace {

using Json = BackOffice::Json;

// Addresses in the demo data are written as "{base}/..." and point at this server.
void placeBase(Json &j, const std::string &base)
{
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.rfind("{base}", 0) == 0)
            j = base + s.substr(6);
    } else if (j.is_structured()) {
        for (auto &child : j)
            placeBase(child, base);
    }
}

// The counter of "prefix-digits"; -1 when the text has no such counter.
qint64 counterOf(const std::string &number, std::string &prefix)
{
    const auto dash = number.find('-');
    prefix = dash == std::string::npos ? std::string() : number.substr(0, dash + 1);
    const std::string digits = dash == std::string::npos ? number : number.substr(dash + 1);
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(digits);
}

// The last number of the store's series: the highest stored sale of the
// demo data's prefix when it is ahead of the demo data's number.
std::string lastInvoiceNo(BackOffice &b, qint64 storeId, const std::string &seed)
{
    std::string prefix;
    qint64 last = counterOf(seed, prefix);
    std::string out = seed;
    for (const Json &inv : b.data(QStringLiteral("invoices"))) {
        if (inv.value("store_id", qint64(-2)) != storeId || !inv.contains("invoice_no") || !inv["invoice_no"].is_string())
            continue;
        std::string p;
        const qint64 n = counterOf(inv["invoice_no"].get<std::string>(), p);
        if (n > last && p == prefix) {
            last = n;
            out = inv["invoice_no"].get<std::string>();
        }
    }
    return out;
}

} // namespace

// "/app/init-data": the store's start-up data of data/init_data.json, with
// the rights of the signed-in user (the "user_settings" of data/users.json).
void registerInitDataRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/init-data"), [](BackOffice &b, const BackOffice::Request &r) {
        Json reply = b.data(QStringLiteral("init_data"));
        placeBase(reply, b.url().toStdString());
        const qint64 userId = b.userOfToken(r.token).value_or(-1);
        qint64 storeId = -1;
        for (const Json &u : b.data(QStringLiteral("users")))
            if (u.value("id", qint64(-1)) == userId) {
                storeId = u.value("store_id", qint64(-1));
                if (u.contains("user_settings") && reply.is_object() && reply.contains("user_settings")
                    && reply["user_settings"].is_object())
                    reply["user_settings"] = u["user_settings"];
            }
        if (reply.is_object() && reply.contains("last_invoice_no") && reply["last_invoice_no"].is_string())
            reply["last_invoice_no"] = lastInvoiceNo(b, storeId, reply["last_invoice_no"].get<std::string>());
        return BackOffice::Response{200, reply, {}};
    });
}
