#include "core/utils/multi_window_service.h"

namespace {
bool g_isSubWindow = false;
}

bool MultiWindowService::decideSubWindow(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first() == QLatin1String("multi_window");
}

void MultiWindowService::init(const QStringList &arguments)
{
    g_isSubWindow = decideSubWindow(arguments);
}

bool MultiWindowService::isSubWindow()
{
    return g_isSubWindow;
}
