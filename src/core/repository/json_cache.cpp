#include "core/repository/json_cache.h"

#include "core/model/json_number.h"
#include "core/repository/app_local_storage.h"

namespace JsonCache {

std::optional<Json> read(const QString &key)
{
    const QVariant stored = AppLocalStorage::getData(key);
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() != QMetaType::QString)
        throw DataFormatError("data format error: the stored \"" + key.toStdString() + "\" is not a text");
    return JsonRead::parseText(stored.toString(), "a stored list");
}

bool write(const QString &key, const Json &value)
{
    return AppLocalStorage::saveData(key, QString::fromStdString(value.dump()));
}

} // namespace JsonCache
