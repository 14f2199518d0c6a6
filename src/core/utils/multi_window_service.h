#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Knows which role this process plays. The customer display is a second
// instance of the program started with "multi_window" as its first argument.
//
// In the main window it also sends messages to the display: whoever opens
// the display window installs the channel to it; until then (or after it is
// closed) messages are dropped with a console line.
class MultiWindowService
{
public:
    // True exactly when the first argument (after the program name) is "multi_window".
    static bool decideSubWindow(const QStringList &arguments);
    static void init(const QStringList &arguments);
    static bool isSubWindow();

    // Delivers one method call (method name, argument text) to the display window.
    using DisplayChannel = std::function<void(const QString &method, const QString &argument)>;
    // Installs the channel to the open display window; an empty one means none is open.
    static void setDisplayChannel(DisplayChannel channel);
    static bool hasDisplayWindow();

    // Sends one customer-display message (the JSON text of a CustomerPOVModel)
    // with the method "products". Does not wait for the display.
    static void emitText(const QString &jsonText);
};
