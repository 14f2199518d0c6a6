/*
 * Turns a refused request's JSON into notice text: refusalNotice picks out the replies that count
 * as refusals and joinErrorMessages flattens their errors.
 */
#include "core/repository/join_error_messages.h"

#include "core/model/json_number.h"

QString joinErrorMessages(const Json &errors)
{
    QString text;
    const auto append = [&text](const Json &value) {
        // Tests the text so far, so leading entries with empty text leave no blank line.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += JsonRead::textForm(value);
    };
    if (errors.is_object() || errors.is_array()) {
        for (const Json &value : errors)
            append(value);
    } else if (!errors.is_null()) {
        append(errors);
    }
    return text;
}

std::optional<QString> refusalNotice(const ApiReply &reply)
{
    if (reply.status != 422 || !reply.body->is_object())
        return std::nullopt;
    const auto status = reply.body->find("status");
    // The type is checked first because get<double> throws on a string; 0 and 0.0 both pass.
    if (status == reply.body->end() || !status->is_number() || status->get<double>() != 0)
        return std::nullopt;
    const auto errors = reply.body->find("errors");
    // Missing errors give an empty text, not nullopt, so the reply still counts as a refusal.
    return joinErrorMessages(errors == reply.body->end() ? Json(nullptr) : *errors);
}
