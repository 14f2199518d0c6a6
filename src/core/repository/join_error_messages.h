#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"
#include "core/network/api_reply.h"

// Folds the "errors" object of a refused request into one notice text: the
// text form of each entry's value, in order, one per line (a list reads
// "[a, b]"). Keys are not shown.
QString joinErrorMessages(const Json &errors);

// The notice for a refusal: a 422 reply whose body's "status" is the number
// 0 gives its joined "errors"; any other reply gives none.
std::optional<QString> refusalNotice(const ApiReply &reply);
