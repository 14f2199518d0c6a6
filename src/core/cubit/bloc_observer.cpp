/*
 * Holds the process-wide observer pointer and writes holder events to the state log: errors as
 * warnings, the rest at debug level. Cubit calls in through instance(), which gives null until
 * install() has run.
 */
#include "core/cubit/bloc_observer.h"

#include "core/cubit/cubit.h"
#include "base/log.h"

namespace {
BlocObserver *g_observer = nullptr;
}

BlocObserver *BlocObserver::instance() { return g_observer; }
void BlocObserver::install(BlocObserver *observer) { g_observer = observer; }

void BlocObserver::onCreate(const Cubit &cubit)
{
    qCDebug(lcState).noquote() << "onCreate -- " + cubit.typeName();
}

void BlocObserver::onChange(const Cubit &cubit, const QString &current, const QString &next)
{
    // The three-argument arg() fills all places in one pass, so a "%2" inside a name is not
    // expanded.
    qCDebug(lcState).noquote() << QStringLiteral("onChange -- %1, Change { currentState: %2, nextState: %3 }")
                                      .arg(cubit.typeName(), current, next);
}

void BlocObserver::onError(const Cubit &cubit, const QString &error)
{
    qCWarning(lcState).noquote() << "onError -- " + cubit.typeName() + ", " + error;
}

void BlocObserver::onClose(const Cubit &cubit)
{
    qCDebug(lcState).noquote() << "onClose -- " + cubit.typeName();
}
