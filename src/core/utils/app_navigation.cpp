/*
 * Forwards each screen move to the function installed for it in one process-wide set; an empty one
 * does nothing, and installing again replaces the whole set at once.
 */
#include "core/utils/app_navigation.h"

namespace {
AppNavigation::Sinks &sinks()
{
    static AppNavigation::Sinks installed;
    return installed;
}

void run(const AppNavigation::Move &move, const QObject *context)
{
    if (move)
        move(context);
}
} // namespace

void AppNavigation::install(Sinks s) { sinks() = std::move(s); }

void AppNavigation::pop(const QObject *context) { run(sinks().pop, context); }

void AppNavigation::popAllAndPushName(const QObject *context) { run(sinks().popAllAndPushName, context); }

void AppNavigation::dismissKeyboard(const QObject *context) { run(sinks().dismissKeyboard, context); }
