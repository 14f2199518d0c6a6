#include "core/repository/stored_choice.h"

#include "core/session/session.h"
#include "core/repository/app_local_storage.h"
#include "core/repository/storage_keys.h"

StoredChoice StoredChoice::theme()
{
    return StoredChoice(StorageKeys::appTheme);
}

StoredChoice StoredChoice::language()
{
    return StoredChoice(StorageKeys::language);
}

std::optional<QString> StoredChoice::get() const
{
    try {
        if (!Session::process().store().getData(_key).isValid())
            return std::nullopt;
        return Session::process().store().getText(_key);
    } catch (const StorageError &) {
        return std::nullopt;
    }
}

bool StoredChoice::save(const QString &value) const
{
    return Session::process().store().saveData(_key, value);
}
