#pragma once

#include <QString>

// The application's name and version, fixed when it was built.
struct PackageInfo
{
    QString appName;
    QString version;
};
extern const PackageInfo packageInfo;
