#pragma once

#include <QString>

class Cubit;

// The one observer of every state holder of the main window. It writes one
// diagnostic line per event; installed last during start-up.
class BlocObserver
{
public:
    virtual ~BlocObserver() = default;

    static BlocObserver *instance();
    // Takes no ownership; pass nullptr to remove.
    static void install(BlocObserver *observer);

    virtual void onCreate(const Cubit &cubit);
    virtual void onChange(const Cubit &cubit, const QString &current, const QString &next);
    virtual void onError(const Cubit &cubit, const QString &error);
    virtual void onClose(const Cubit &cubit);
};
