#include "core/utils/app_navigation.h"

namespace {
AppNavigation::Sinks &sinks()
{
    static AppNavigation::Sinks installed;
    return installed;
}

void run(const AppNavigation::Move &move, const QWidget *context)
{
    if (move)
        move(context);
}
} // namespace

void AppNavigation::install(Sinks s) { sinks() = std::move(s); }

void AppNavigation::pop(const QWidget *context) { run(sinks().pop, context); }

void AppNavigation::popAllAndPushName(const QWidget *context) { run(sinks().popAllAndPushName, context); }

void AppNavigation::dismissKeyboard(const QWidget *context) { run(sinks().dismissKeyboard, context); }
