#pragma once

#include <QTest>

#include "awaiting.h"

// In the walks every QTRY_* waits with no clock: its time-out is ignored,
// and what is awaited happens or the test's watchdog ends the walk, with the
// expression and its place in the log ("waiting for: ..."). The check after
// the wait is Qt Test's own, as strict as before; a busy machine only makes
// a walk slower, never red.
#ifndef QTRY_IMPL
#error "Qt Test no longer defines QTRY_IMPL: the walks' waits need another hook"
#endif
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                                       \
    (void)(timeout);                                                                                                   \
    if (!(QTest::runningTest() && QTest::currentTestFailed()) && !(expr)) {                                            \
        const Awaiting qt_try_awaiting_(QString::fromUtf8(__FILE__ ":" QT_STRINGIFY(__LINE__) ": " #expr));            \
        while (!(QTest::runningTest() && QTest::currentTestFailed()) && !(expr))                                       \
            QTest::qWait(50);                                                                                          \
    }
