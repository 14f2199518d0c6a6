#pragma once

#include <QString>

#include "core/model/json_reader.h"

// The picture chosen for one garment part, inside the body of a save.
struct SelectedChild
{
    QString id;   // "img" + picture number with the part's offset
    QString img;  // the picture's path on the back office
    QString type; // "type_" + part index + 2

    Json toJson() const
    {
        return Json{{"id", id.toStdString()}, {"img", img.toStdString()}, {"type", type.toStdString()}};
    }
};
