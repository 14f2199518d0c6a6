#include "ui/helper/core_hooks.h"

#include "core/utils/feedback_bridge.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/network/api_service.h"
#include "core/utils/app_navigation.h"
#include "ui/helper/app_feedback_screens.h"
#include "ui/helper/navigator.h"

namespace CoreHooks {

void install(Session &session)
{
    static AppFeedbackScreens screens;
    Feedback::setScreens(&screens);
    AppNavigation::install(AppNavigation::Sinks{
        .pop = [](const QWidget *context) { pop(context); },
        .popAllAndPushName = [](const QWidget *context) { popAllAndPushName(context); },
        .dismissKeyboard = [](const QWidget *context) { dismissKeyboard(context); },
    });
    ApiService::setSessionRefusedHandler([s = &session] { LoginCubit::sessionEnded(*s); });
}

void uninstall()
{
    Feedback::setScreens(nullptr);
    AppNavigation::install({});
    ApiService::setSessionRefusedHandler({});
}

} // namespace CoreHooks
