#include "core/repository/app_local_storage.h"

LocalStore &AppLocalStorage::processStore()
{
    // Made on first use and never destroyed: a store still open at exit
    // would otherwise close after Qt's SQL connections are gone.
    static LocalStore *const store = new LocalStore(QStringLiteral("zorvi_local_store"));
    return *store;
}
