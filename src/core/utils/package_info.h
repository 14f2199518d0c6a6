#pragma once

#include <QString>

// The application's version information, read once at start-up of the main window.
struct PackageInfo
{
    QString appName;
    QString version;
};
extern PackageInfo packageInfo;
