/*
 * Turns the new password and its repeat into a two-key JSON object without comparing the two
 * texts.
 */
#pragma once

#include <QString>

#include "core/model/json_reader.h"

// The body of the password change.
struct ChangePassDTO
{
    QString password;
    QString passwordConfirmation;

    Json toJson() const
    {
        return Json{{"password", password.toStdString()},
                    {"password_confirmation", passwordConfirmation.toStdString()}};
    }
};
