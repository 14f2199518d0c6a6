/*
 * Turns connectivity events into a stored result and a state, with an empty kind counted as
 * "none". The monitor is shared by the whole process through a static pointer, but a holder
 * receives events only after init() has connected it.
 */
#include "core/cubit/network/network_cubit.h"

#include <QVariant>

#include "base/log.h"

namespace {
// Not owned; the QPointer turns null when the monitor is destroyed, and monitorSource() then
// answers "none".
QPointer<QObject> g_monitor;
}

const QString NetworkCubit::none = QStringLiteral("none");

NetworkCubit::NetworkCubit(const QString &initialResult, QObject *parent)
    : Cubit(QStringLiteral("NetworkCubit"), QStringLiteral("NetworkInitial"), parent),
      _connectivityResult(initialResult.isEmpty() ? none : initialResult)
{
}

void NetworkCubit::init(QObject *monitor)
{
    if (!monitor)
        return;
    // Connected by signature so the monitor can live in any module.
    const bool ok = connect(monitor, SIGNAL(myStream(QString, bool)), this, SLOT(onConnectivityEvent(QString, bool)));
    if (!ok)
        qCWarning(lcApp) << "the connectivity monitor has no myStream(QString,bool) signal";
}

void NetworkCubit::onConnectivityEvent(const QString &kind, bool)
{
    _connectivityResult = kind.isEmpty() ? none : kind;
    emitState(QStringLiteral("Init"));
}

void NetworkCubit::useMonitor(QObject *monitor) { g_monitor = monitor; }
QObject *NetworkCubit::monitor() { return g_monitor; }

QString NetworkCubit::monitorSource()
{
    if (!g_monitor)
        return none;
    // A monitor without this property yields an invalid QVariant, whose string is empty, so it too
    // ends as "none".
    const QString source = g_monitor->property("source").toString();
    return source.isEmpty() ? none : source;
}
