/*
 * Reads the two picture lists from one JSON object and writes them back in the same order.
 */
#pragma once

#include <QStringList>

#include "core/model/json_reader.h"

// The customer display's pictures, one list per language.
struct Slider
{
    QStringList ar;
    QStringList en;

    static Slider fromJson(const Json &json)
    {
        JsonRead::requireObject(json, "\"slider_images\"");
        return Slider{JsonRead::textList(json, "ar"), JsonRead::textList(json, "en")};
    }
    Json toJson() const
    {
        // Begun as an array so that an empty list is written as []; a default Json would stay null
        // when the loop adds nothing.
        Json a = Json::array();
        for (const QString &s : ar)
            a.push_back(s.toStdString());
        Json e = Json::array();
        for (const QString &s : en)
            e.push_back(s.toStdString());
        return Json{{"ar", a}, {"en", e}};
    }
    bool operator==(const Slider &) const = default;
};
