#pragma once

#include <QString>

#include "core/model/json_reader.h"

// The body of the shift-opening post: the cash in the box and where the
// request comes from (always this desktop client).
struct OpenShiftDTO
{
    double openCash = 0;
    QString comingForm = QStringLiteral("Desktop");

    Json toJson() const { return Json{{"open_cash", openCash}, {"coming_form", comingForm.toStdString()}}; }
};
