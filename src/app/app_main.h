#pragma once

#include <QString>

// The application's version information, read once at start-up of the main window.
struct PackageInfo
{
    QString appName;
    QString version;
};
extern PackageInfo packageInfo;

// Start-up of either role: the main window, or the customer display when the
// first argument is exactly "multi_window".
int appMain(int argc, char **argv);
