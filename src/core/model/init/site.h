/*
 * Carries the site's two addresses and two names between JSON and a plain record, using the same
 * four keys to read and to write.
 */
#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// The store's site ("siteInfo"), shown in the side drawer's header.
struct Site
{
    std::optional<QString> url;
    std::optional<QString> logo;
    std::optional<QString> enName;
    std::optional<QString> arName;

    static Site fromJson(const Json &json)
    {
        using namespace JsonRead;
        requireObject(json, "\"siteInfo\"");
        // Filled by position: all four members have one type, so a changed order here or in the
        // declarations would mix them up without an error.
        return Site{optString(json, "url"), optString(json, "logo"), optString(json, "en_name"),
                    optString(json, "ar_name")};
    }
    Json toJson() const
    {
        using JsonWrite::value;
        return Json{{"url", value(url)}, {"logo", value(logo)}, {"en_name", value(enName)}, {"ar_name", value(arName)}};
    }
    bool operator==(const Site &) const = default;
};
