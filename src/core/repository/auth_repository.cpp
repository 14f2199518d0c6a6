// Placeholder until the credential store lands: memory only.
#include "core/repository/auth_repository.h"

#include "core/repository/app_local_storage.h"

namespace {
std::optional<QString> g_token;
}

std::optional<QString> AuthRepository::getToken() const { return g_token; }
QFuture<void> AuthRepository::loadToken() { return QtFuture::makeReadyFuture(); }
QFuture<void> AuthRepository::setToken(const QString &token) { g_token = token; return QtFuture::makeReadyFuture(); }
QFuture<void> AuthRepository::removeToken() { g_token.reset(); return QtFuture::makeReadyFuture(); }

bool AuthRepository::isFirstTime() const
{
    const QVariant v = AppLocalStorage::getData(firstTimeKey);
    return v.isValid() ? v.toBool() : true;
}

void AuthRepository::setFirstTime(bool value) { AppLocalStorage::saveData(firstTimeKey, value); }
