/*
 * Defines the logging categories, whose names serve in Qt's filter rules.
 */
#include "core/utils/log.h"

Q_LOGGING_CATEGORY(lcState, "zorvi.state")
Q_LOGGING_CATEGORY(lcNetwork, "zorvi.network")
Q_LOGGING_CATEGORY(lcStore, "zorvi.store")
Q_LOGGING_CATEGORY(lcPrinting, "zorvi.printing")
Q_LOGGING_CATEGORY(lcApp, "zorvi.app")
