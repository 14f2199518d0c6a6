#pragma once

#include <functional>

class QWidget;

// How state holders and repositories move between screens without knowing
// them. The app shell installs the navigator's moves at start-up
// (CoreHooks::install in ui/helper/core_hooks.h); until then every move does
// nothing, as for holders without screens.
class AppNavigation
{
public:
    // A context is any widget inside the window (or null).
    using Move = std::function<void(const QWidget *context)>;
    struct Sinks
    {
        // Closes the top route (see the navigator's pop).
        Move pop;
        // Removes every route and shows the sign-in screen.
        Move popAllAndPushName;
        // Ends text editing in every field of the context's window.
        Move dismissKeyboard;
    };

    static void install(Sinks sinks);

    static void pop(const QWidget *context = nullptr);
    static void popAllAndPushName(const QWidget *context);
    static void dismissKeyboard(const QWidget *context);
};
