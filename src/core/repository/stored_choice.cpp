#include "core/repository/stored_choice.h"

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
        if (!AppLocalStorage::getData(_key).isValid())
            return std::nullopt;
        return AppLocalStorage::getText(_key);
    } catch (const StorageError &) {
        return std::nullopt;
    }
}

bool StoredChoice::save(const QString &value) const
{
    return AppLocalStorage::saveData(_key, value);
}
