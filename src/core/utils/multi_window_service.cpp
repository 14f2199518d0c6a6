#include "core/utils/multi_window_service.h"

#include "core/utils/log.h"

namespace {
bool g_isSubWindow = false;
MultiWindowService::DisplayChannel g_displayChannel;
} // namespace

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

void MultiWindowService::setDisplayChannel(DisplayChannel channel)
{
    g_displayChannel = std::move(channel);
}

bool MultiWindowService::hasDisplayWindow()
{
    return static_cast<bool>(g_displayChannel);
}

void MultiWindowService::emitText(const QString &jsonText)
{
    if (!g_displayChannel) {
        qCDebug(lcApp) << "there is no second window";
        return;
    }
    g_displayChannel(QStringLiteral("products"), jsonText);
}
