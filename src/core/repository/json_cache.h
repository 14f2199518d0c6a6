#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/model/json_reader.h"

class LocalStore;

// Lists kept in the local store as one JSON text each: read whole, changed
// in memory and written back whole.
namespace JsonCache {

// The JSON stored under key, or none when the key is absent. A value that is
// not a text or not JSON throws DataFormatError; the stored value is left as is.
std::optional<Json> read(LocalStore &store, const QString &key);
// Stores the JSON text of value under key; returns whether it reached the disk.
// A storage refusal throws StorageError.
bool write(LocalStore &store, const QString &key, const Json &value);

// Drops the first element equal to entry from the list stored under key
// (read again: more may have been added meanwhile), and the key with its
// last element. False when the list or the element is not there; errors
// throw as read and write do.
bool removeFirst(LocalStore &store, const QString &key, const Json &entry);

// The stored text under key as UTF-8, or none when absent (not a text: DataFormatError).
std::optional<QByteArray> readText(LocalStore &store, const QString &key);

// Parses each element of a JSON list text and hands it to `read` with its
// position. Large lists (a catalogue of 100,000 products) are spread over
// the thread pool, so `read` must be safe to call concurrently for
// different positions; the call returns once every element is read. A text
// that is not a JSON list, or any element that fails, throws DataFormatError.
qsizetype readElements(const QByteArray &utf8, const char *what,
                       const std::function<void(qsizetype count)> &prepare,
                       const std::function<void(qsizetype index, const Json &element)> &read);

// A JSON list text read into records with T::fromJson (spread over the
// thread pool as readElements is).
template <typename T>
QList<T> parseRecords(const QByteArray &utf8, const char *what)
{
    QList<T> records;
    T *target = nullptr;
    readElements(
        utf8, what,
        [&](qsizetype count) {
            records.resize(count);
            target = records.data(); // detached once, before any concurrent write
        },
        [&target](qsizetype index, const Json &element) { target[index] = T::fromJson(element); });
    return records;
}

// A stored list read into records with T::fromJson; none when absent.
template <typename T>
std::optional<QList<T>> readRecords(LocalStore &store, const QString &key, const char *what)
{
    const std::optional<QByteArray> text = readText(store, key);
    if (!text)
        return std::nullopt;
    return parseRecords<T>(*text, what);
}

} // namespace JsonCache
