/*
 * Reads and writes one text under a fixed key, which the two factory functions choose.
 */
#include "core/repository/stored_choice.h"

#include "core/repository/local_store.h"
#include "core/repository/storage_keys.h"

StoredChoice StoredChoice::theme(LocalStore &store)
{
    return StoredChoice(store, StorageKeys::appTheme);
}

StoredChoice StoredChoice::language(LocalStore &store)
{
    return StoredChoice(store, StorageKeys::language);
}

std::optional<QString> StoredChoice::get() const
{
    try {
        // Asked before the text is read, so that a key never stored gives none and is not confused
        // with a stored text.
        if (!_store->getData(_key).isValid())
            return std::nullopt;
        return _store->getText(_key);
    } catch (const StorageError &) {
        return std::nullopt;
    }
}

bool StoredChoice::save(const QString &value) const
{
    return _store->saveData(_key, value);
}
