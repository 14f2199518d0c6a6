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

} // namespace

// "/app/init-data": the store's start-up data of data/init_data.json, with
// the rights of the signed-in user (the "user_settings" of data/users.json).
void registerInitDataRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/app/init-data"), [](BackOffice &b, const BackOffice::Request &r) {
        Json reply = b.data(QStringLiteral("init_data"));
        placeBase(reply, b.url().toStdString());
        const qint64 userId = b.userOfToken(r.token).value_or(-1);
        for (const Json &u : b.data(QStringLiteral("users")))
            if (u.value("id", qint64(-1)) == userId && u.contains("user_settings") && reply.is_object()
                && reply.contains("user_settings") && reply["user_settings"].is_object())
                reply["user_settings"] = u["user_settings"];
        return BackOffice::Response{200, reply, {}};
    });
}
