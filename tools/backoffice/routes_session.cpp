/*
 * Signs users in, changes their passwords and serves two pictures. login compares the posted email
 * and password with the "users" collection and answers with a token from issueToken.
 * updatePassword finds the user through that token and writes the new password into the same
 * collection, so the next login is checked against it. The picture routes use no shared state.
 */
#include <QFile>

#include "back_office.h"

namespace {

using Json = BackOffice::Json;

// Returns a pointer into the collection, so a write through it changes the stored user. It is null
// when no row has the id.
Json *findUser(BackOffice &b, qint64 id)
{
    for (Json &u : b.data(QStringLiteral("users")))
        if (u.value("id", qint64(-1)) == id)
            return &u;
    return nullptr;
}

// Only the listed keys are copied, which keeps the password out of the reply. A key the row lacks
// is sent as null.
Json sessionUser(const Json &u)
{
    Json out = Json::object();
    for (const char *key : {"id", "ar_name", "en_name", "number", "status", "phone", "shift_id", "status_shift",
                            "email", "allow_credit", "allow_discount", "image"})
        out[key] = u.contains(key) ? u[key] : Json(nullptr);
    return out;
}

BackOffice::Response login(BackOffice &b, const BackOffice::Request &r)
{
    const Json &body = r.json;
    // The order matters: each value is known to be text before get() reads it, and a body that is
    // not an object stops at the first test.
    const bool complete = body.is_object() && body.contains("email") && body["email"].is_string()
                          && body.contains("password") && body["password"].is_string()
                          && !body["email"].get<std::string>().empty()
                          && !body["password"].get<std::string>().empty();
    if (!complete)
        return {422,
                Json{{"status", 0},
                     {"message", "The given data was invalid."},
                     {"errors", {{"email", Json::array({"The email and password fields are required."})}}}},
                {}};
    for (const Json &u : b.data(QStringLiteral("users"))) {
        // A row lacking an email or password reads as empty text. It cannot match, because empty
        // input was refused above.
        if (u.value("email", "") != body["email"].get<std::string>()
            || u.value("password", "") != body["password"].get<std::string>())
            continue;
        const qint64 id = u.value("id", qint64(0));
        return {200,
                Json{{"status", 1},
                     {"message", "Logged in successfully"},
                     {"token", b.issueToken(id).toStdString()},
                     {"site_id", u.value("site_id", Json(nullptr))},
                     {"store_id", u.value("store_id", Json(nullptr))},
                     {"user", sessionUser(u)}},
                {}};
    }
    // Wrong credentials are answered with 200 and "status" 0, so a client has to read the body and
    // not just the HTTP code.
    return {200, Json{{"status", 0}, {"message", "These credentials do not match our records."}}, {}};
}

BackOffice::Response updatePassword(BackOffice &b, const BackOffice::Request &r)
{
    const Json &body = r.json;
    const std::string password = body.is_object() ? body.value("password", "") : "";
    const std::string confirmation = body.is_object() ? body.value("password_confirmation", "") : "";
    // The length is counted in UTF-8 bytes, so four two-byte letters are enough. A missing field
    // reads as empty text and is refused. Both failures give the same message.
    if (password.size() < 8 || password != confirmation)
        return {422,
                Json{{"status", 0},
                     {"message", "The password confirmation does not match."},
                     {"errors", {{"password", Json::array({"The password confirmation does not match."})}}}},
                {}};
    if (Json *u = findUser(b, b.userOfToken(r.token).value_or(-1)))
        (*u)["password"] = password;
    return {200, Json{{"status", 1}, {"message", "Password updated"}}, {}};
}

} // namespace

// "/app/login" and "/api/update-password" over the demo users of data/users.json,
// and the store logo that the start-up data points at.
void registerSessionRoutes(BackOffice &bo)
{
    // The final false is passed for login and the pictures, whose handlers do not read a token;
    // updatePassword needs one to find its user.
    bo.route(QStringLiteral("POST"), QStringLiteral("/app/login"), login, false);
    bo.route(QStringLiteral("PUT"), QStringLiteral("/api/update-password"), updatePassword);
    bo.route(QStringLiteral("GET"), QStringLiteral("/storage/logo_black.png"),
             [](BackOffice &, const BackOffice::Request &) {
                 // Opened anew for each request, so a replaced file shows up at once and a missing
                 // one gives 404.
                 QFile png(BackOffice::dataDir() + QStringLiteral("/logo_black.png"));
                 if (!png.open(QIODevice::ReadOnly))
                     return BackOffice::Response{404, Json{{"message", "Not Found"}}, {}};
                 return BackOffice::Response{200, Json::object(), png.readAll()};
             },
             false);
    // A picture far larger than any logo: the client must refuse it.
    bo.route(QStringLiteral("GET"), QStringLiteral("/storage/huge_logo.png"),
             [](BackOffice &, const BackOffice::Request &) {
                 // Starts with the eight-byte PNG signature, so a check of the first bytes alone
                 // takes it for a picture. With the zeros it comes to 6291464 bytes.
                 QByteArray bytes = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
                 bytes.append(QByteArray(6 * 1024 * 1024, '\0'));
                 return BackOffice::Response{200, Json::object(), bytes};
             },
             false);
}
