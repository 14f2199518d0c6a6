#pragma once

#include <functional>

class QObject;

// How state holders and repositories move between screens without knowing
// them. The app shell installs the navigator's moves at start-up
// (CoreHooks::install in ui/helper/core_hooks.h); until then every move does
// nothing, as for holders without screens.
class AppNavigation
{
public:
    // A context is any widget inside the window (or null); the services
    // carry it as a QObject and never touch it.
    using Move = std::function<void(const QObject *context)>;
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

    static void pop(const QObject *context = nullptr);
    static void popAllAndPushName(const QObject *context);
    static void dismissKeyboard(const QObject *context);
};
