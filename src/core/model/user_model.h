#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// The signed-in employee, as the sign-in reply gives it under "user".
struct User
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    User();
    User(const User &);
    User(User &&) noexcept;
    User &operator=(const User &);
    User &operator=(User &&) noexcept;
    ~User();

    std::optional<qint64> id;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<QString> number;
    std::optional<qint64> status;
    std::optional<QString> phone;
    // The open shift; none means the cashier has no open shift.
    std::optional<qint64> shiftId;
    std::optional<qint64> statusShift;
    std::optional<QString> email;
    std::optional<qint64> allowCredit;
    std::optional<qint64> allowDiscount;
    std::optional<QString> image;

    static User fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const User &) const;
};

// The session: the sign-in reply's top level and the record kept under
// "user". The token is read from the reply but never written: it lives only
// in the credential store.
struct UserModel
{
    std::optional<qint64> status;
    std::optional<QString> token;
    std::optional<qint64> siteId;
    std::optional<qint64> storeId;
    std::optional<User> user;

    static UserModel fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const UserModel &) const;
};
