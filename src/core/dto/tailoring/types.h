#pragma once

#include <QString>

#include "core/dto/tailoring/selected_child.h"

// One garment part's entry in the body of a save.
struct Types
{
    QString id;    // "customRadioImg" + part index + 1
    QString type;  // "type_" + part index + 2
    QString title; // the part's title in the current language
    SelectedChild selectedChild;

    Json toJson() const
    {
        return Json{{"id", id.toStdString()},
                    {"type", type.toStdString()},
                    {"title", title.toStdString()},
                    {"selected_child", selectedChild.toJson()}};
    }
};
