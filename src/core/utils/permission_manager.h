#pragma once

#include <QFuture>
#include <functional>

// The platform permissions the program asks for: the printing subsystem needs
// the Bluetooth ones before it searches for printers.
enum class AppPermission { bluetoothScan, bluetoothConnect };

enum class PermissionStatus { granted, limited, provisional, denied, restricted, permanentlyDenied };

// Checks and requests platform permissions. A desktop grants these without a
// prompt; the platform is replaceable so that a system with runtime
// permissions (and the tests) can answer for itself.
class PermissionManager
{
public:
    struct Platform
    {
        std::function<PermissionStatus(AppPermission)> status;
        std::function<QFuture<PermissionStatus>(AppPermission)> request;
    };

    // Granted, limited and provisional count as granted. A permanently denied
    // permission does not: the search it guards would only fail later.
    static QFuture<bool> isPermissionGranted(AppPermission permission);
    // Asks the platform only when the permission is not granted yet; true
    // when the answer is exactly "granted".
    static QFuture<bool> askForPermission(AppPermission permission);

    static void setPlatform(Platform platform);
    static Platform desktopPlatform();
};
