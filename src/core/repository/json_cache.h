#pragma once

#include <QString>
#include <optional>

#include "core/model/json_reader.h"

// Lists kept in the local store as one JSON text each: read whole, changed
// in memory and written back whole.
namespace JsonCache {

// The JSON stored under key, or none when the key is absent. A value that is
// not a text or not JSON throws DataFormatError; the stored value is left as is.
std::optional<Json> read(const QString &key);
// Stores the JSON text of value under key; returns whether it reached the disk.
// A storage refusal throws StorageError.
bool write(const QString &key, const Json &value);

} // namespace JsonCache
