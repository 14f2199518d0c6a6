/*
 * Connects the screens to code that has none by storing callbacks and objects where that code
 * looks for them, and empties the same places again on uninstall. Two of the callbacks keep a
 * plain pointer to the session, so uninstall must run before that session is destroyed.
 */
#include "ui/helper/core_hooks.h"

#include "core/utils/feedback_bridge.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/network/api_service.h"
#include "core/repository/settings_repository.h"
#include "core/session/session.h"
#include "core/utils/app_navigation.h"
#include "ui/helper/app_feedback_screens.h"
#include "ui/helper/context_widget.h"
#include "ui/helper/navigator.h"
#include "ui/helper/sound.h"
#include "ui/widgets/network_image_cache.h"

namespace CoreHooks {

void install(Session &session)
{
    // Static, because the pointer handed over next must stay valid after this function returns.
    static AppFeedbackScreens screens;
    Feedback::setScreens(&screens);
    AppNavigation::install(AppNavigation::Sinks{
        .pop = [](const QObject *context) { pop(contextWidget(context)); },
        .popAllAndPushName = [](const QObject *context) { popAllAndPushName(contextWidget(context)); },
        .dismissKeyboard = [](const QObject *context) { dismissKeyboard(contextWidget(context)); },
    });
    session.api().setSessionRefusedHandler([s = &session] { LoginCubit::sessionEnded(*s); });
    NetworkImageCache::instance().setTrust(session.api().trust());
    // Asks the settings anew at each call instead of keeping the value from install time.
    SoundPlayer::instance().setSoundsSwitch([s = &session] { return SettingsRepository(s->store()).getSound(); });
}

void uninstall(Session &session)
{
    Feedback::setScreens(nullptr);
    AppNavigation::install({});
    session.api().setSessionRefusedHandler({});
    NetworkImageCache::instance().setTrust(TrustAnchor());
    SoundPlayer::instance().setSoundsSwitch({});
}

} // namespace CoreHooks
