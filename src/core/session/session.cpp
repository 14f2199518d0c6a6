/*
 * Supplies what a session falls back on when nothing was set: a process-wide session, a REST
 * client of its own, absent ids, refused rights, the machine's clock.
 */
#include "core/session/session.h"

#include "core/network/api_service.h"
#include "core/repository/app_local_storage.h"

namespace {

Session *installed = nullptr;

} // namespace

Session::Session() : Session(AppLocalStorage::processStore()) {}

Session::Session(LocalStore &store) : _store(&store) {}

Session::~Session()
{
    // Only the installed session clears the pointer; another one's end leaves process() as it was.
    if (installed == this)
        installed = nullptr;
}

Session &Session::process()
{
    if (installed)
        return *installed;
    static Session madeOnFirstUse;
    return madeOnFirstUse;
}

void Session::install(Session *session)
{
    installed = session;
}

ApiClient &Session::api() const
{
    if (_api)
        return *_api;
    // Kept once made, so references handed out earlier stay valid even after setApi takes
    // precedence.
    if (!_ownApi)
        _ownApi = std::make_unique<ApiClient>();
    return *_ownApi;
}

std::optional<qint64> Session::userId() const
{
    return user && user->user ? user->user->id : std::nullopt;
}

std::optional<qint64> Session::shiftId() const
{
    return user && user->user ? user->user->shiftId : std::nullopt;
}

UserSettings Session::rights() const
{
    return _init ? _init->userSettings : UserSettings::denyAll();
}

void Session::setClock(const Clock *clock)
{
    _clock = clock ? clock : &_systemClock;
}
