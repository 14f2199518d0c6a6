#pragma once

#include <QStringList>

// Knows which role this process plays. The customer display is a second
// instance of the program started with "multi_window" as its first argument.
class MultiWindowService
{
public:
    // True exactly when the first argument (after the program name) is "multi_window".
    static bool decideSubWindow(const QStringList &arguments);
    static void init(const QStringList &arguments);
    static bool isSubWindow();
};
