#pragma once

#include <QString>

#include "core/model/json_reader.h"

// The body of the sign-in post.
struct LoginDTO
{
    QString email;
    QString password;

    Json toJson() const { return Json{{"email", email.toStdString()}, {"password", password.toStdString()}}; }
};
