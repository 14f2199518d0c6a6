#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

// A reply of the back office: its status and its body decoded as JSON
// (null when the body is empty or not JSON; `raw` keeps the bytes).
struct ApiReply
{
    int status = 0;
    nlohmann::ordered_json body;
    QByteArray raw;
    bool bodyIsJson = false;
};
