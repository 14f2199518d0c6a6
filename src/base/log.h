#pragma once

#include <QLoggingCategory>

// Logging categories of the program. Tokens, passwords, stored values and
// customer data never go to any of them above debug level.
Q_DECLARE_LOGGING_CATEGORY(lcState)    // state-holder observer
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)  // REST client and realtime channel
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // local store and caches
Q_DECLARE_LOGGING_CATEGORY(lcPrinting) // printers and receipts
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // start-up and everything else
