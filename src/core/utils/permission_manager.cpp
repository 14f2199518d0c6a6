/*
 * Answers permission questions through one pair of platform functions shared by the whole process.
 * Both public calls read the status first, and only askForPermission() may go on to the platform's
 * request. setPlatform() affects the calls made after it.
 */
#include "core/utils/permission_manager.h"

namespace {

PermissionManager::Platform &platform()
{
    static PermissionManager::Platform p = PermissionManager::desktopPlatform();
    return p;
}

bool countsAsGranted(PermissionStatus status)
{
    return status == PermissionStatus::granted || status == PermissionStatus::limited
           || status == PermissionStatus::provisional;
}

} // namespace

PermissionManager::Platform PermissionManager::desktopPlatform()
{
    return {[](AppPermission) { return PermissionStatus::granted; },
            [](AppPermission) { return QtFuture::makeReadyFuture(PermissionStatus::granted); }};
}

void PermissionManager::setPlatform(Platform p)
{
    platform() = std::move(p);
}

QFuture<bool> PermissionManager::isPermissionGranted(AppPermission permission)
{
    return QtFuture::makeReadyFuture(countsAsGranted(platform().status(permission)));
}

QFuture<bool> PermissionManager::askForPermission(AppPermission permission)
{
    // A limited or provisional status gives true here without a request, while the same answer to
    // a request gives false below.
    if (countsAsGranted(platform().status(permission)))
        return QtFuture::makeReadyFuture(true);
    return platform().request(permission).then(
        [](PermissionStatus answer) { return answer == PermissionStatus::granted; });
}
