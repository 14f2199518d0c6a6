/*
 * Keeps the theme name under one key of the application-wide store; the validity check tells a
 * theme never stored from a stored text.
 */
#include "core/repository/theme_repository.h"

#include "core/repository/app_local_storage.h"
#include "core/repository/storage_keys.h"

std::optional<QString> ThemeRepository::getTheme() const
{
    if (!AppLocalStorage::getData(StorageKeys::appTheme).isValid())
        return std::nullopt;
    return AppLocalStorage::getText(StorageKeys::appTheme);
}

bool ThemeRepository::saveTheme(const QString &name) const { return AppLocalStorage::saveData(StorageKeys::appTheme, name); }
