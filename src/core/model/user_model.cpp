/*
 * Converts the session and the employee nested inside it between JSON and their structs. Reading
 * starts at the session, which passes its "user" object on to the employee's reader; writing nests
 * the two the same way. Both readers require an object before they look up a key. The round trip
 * is not complete, as the token is read but not written.
 */
#include "core/model/user_model.h"

using namespace JsonRead;

User User::fromJson(const Json &json)
{
    requireObject(json, "the user");
    User u;
    u.id = optInt(json, "id");
    u.arName = optString(json, "ar_name");
    u.enName = optString(json, "en_name");
    u.number = optString(json, "number");
    u.status = optInt(json, "status");
    u.phone = optString(json, "phone");
    u.shiftId = optInt(json, "shift_id");
    u.statusShift = optInt(json, "status_shift");
    u.email = optString(json, "email");
    u.allowCredit = optInt(json, "allow_credit");
    u.allowDiscount = optInt(json, "allow_discount");
    u.image = optString(json, "image");
    return u;
}

Json User::toJson() const
{
    using JsonWrite::value;
    // All twelve keys are written, even for fields that hold nothing.
    return Json{{"id", value(id)},
                {"ar_name", value(arName)},
                {"en_name", value(enName)},
                {"number", value(number)},
                {"status", value(status)},
                {"phone", value(phone)},
                {"shift_id", value(shiftId)},
                {"status_shift", value(statusShift)},
                {"email", value(email)},
                {"allow_credit", value(allowCredit)},
                {"allow_discount", value(allowDiscount)},
                {"image", value(image)}};
}

UserModel UserModel::fromJson(const Json &json)
{
    requireObject(json, "the session");
    UserModel m;
    m.status = optInt(json, "status");
    m.token = optString(json, "token");
    m.siteId = optInt(json, "site_id");
    m.storeId = optInt(json, "store_id");
    // Without a user object the field stays empty, and toJson then leaves the "user" key out
    // altogether.
    if (const Json *user = optObject(json, "user"))
        m.user = User::fromJson(*user);
    return m;
}

Json UserModel::toJson() const
{
    using JsonWrite::value;
    Json j{{"status", value(status)}, {"site_id", value(siteId)}, {"store_id", value(storeId)}};
    if (user)
        j["user"] = user->toJson();
    return j;
}

User::User() = default;
User::User(const User &) = default;
User::User(User &&) noexcept = default;
User &User::operator=(const User &) = default;
User &User::operator=(User &&) noexcept = default;
User::~User() = default;

bool User::operator==(const User &) const = default;
// Compares the token as well, so a session holding one differs from its own copy passed through
// toJson and fromJson.
bool UserModel::operator==(const UserModel &) const = default;
