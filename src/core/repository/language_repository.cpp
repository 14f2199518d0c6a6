/*
 * Keeps the language code as one text under a single storage key.
 */
#include "core/repository/language_repository.h"

#include "core/repository/app_local_storage.h"
#include "core/repository/storage_keys.h"

std::optional<QString> LanguageRepository::getLang() const
{
    // Absence is settled here, so getText is reached only with a value present.
    if (!AppLocalStorage::getData(StorageKeys::language).isValid())
        return std::nullopt;
    return AppLocalStorage::getText(StorageKeys::language);
}

bool LanguageRepository::saveLang(const QString &code) const { return AppLocalStorage::saveData(StorageKeys::language, code); }
