#include "base/log.h"
#include "base/log_settings.h"

#include "base/app_settings.h"

// Debug output is off unless the operator asks for it (QT_LOGGING_RULES, or
// the "debug_log" setting): at debug level the program describes sales and
// sessions in more detail than a shared console should show.
Q_LOGGING_CATEGORY(lcState, "zorvi.state", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "zorvi.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "zorvi.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrinting, "zorvi.printing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "zorvi.app", QtInfoMsg)

void applyLogSettings()
{
    // QT_LOGGING_RULES still wins over this rule.
    if (AppSettings::current().debugLog)
        QLoggingCategory::setFilterRules(QStringLiteral("zorvi.*.debug=true"));
}
