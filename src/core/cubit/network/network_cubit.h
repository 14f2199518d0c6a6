#pragma once

#include <QPointer>

#include "core/cubit/cubit.h"

// Follows the machine's connectivity for the screens: the last connectivity
// result ("none" for no connection, else the kind: "wifi", "ethernet", ...).
// States: "NetworkInitial", then "Init" on every event, even when the result
// did not change.
//
// The connectivity monitor is a QObject with a signal
//     myStream(QString kind, bool reachable)
// and a property "source" (the last kind); start-up hands it over with
// useMonitor() before the holder is created. The reachability flag is not
// used here: screens that need the network ask the monitor themselves.
class NetworkCubit : public Cubit
{
    Q_OBJECT
public:
    static const QString none; // "none"

    explicit NetworkCubit(const QString &initialResult = none, QObject *parent = nullptr);

    const QString &connectivityResult() const { return _connectivityResult; }
    bool isDisconnected() const { return _connectivityResult == none; }

    // Subscribes to the monitor's myStream signal (no-op without one).
    void init(QObject *monitor);

    // The monitor that the app-wide provider passes to new holders.
    static void useMonitor(QObject *monitor);
    static QObject *monitor();
    // The monitor's last result ("none" without a monitor).
    static QString monitorSource();

public Q_SLOTS:
    void onConnectivityEvent(const QString &kind, bool reachable);

private:
    QString _connectivityResult;
};
