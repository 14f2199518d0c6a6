#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include "base/json_value.h"
#include <optional>
#include <stdexcept>

// A record whose JSON does not have the declared kinds. Reading the whole
// record (and the list or cache that holds it) fails with it; callers show
// its text like any other failure.
class DataFormatError : public std::runtime_error
{
public:
    explicit DataFormatError(const std::string &what) : std::runtime_error(what) {}
};

// Strict readers shared by every record. Each key is held to a declared kind:
// absent or null gives none; a value of another kind throws DataFormatError.
namespace JsonRead {

std::optional<qint64> optInt(const Json &j, const char *key);
std::optional<double> optNumber(const Json &j, const char *key);   // integer or real, as received
std::optional<QString> optString(const Json &j, const char *key);
std::optional<bool> optBool(const Json &j, const char *key);
// The object/array under key, or nullptr when absent or null.
const Json *optObject(const Json &j, const char *key);
const Json *optArray(const Json &j, const char *key);

// Where a number may come as text: a number is kept, a numeric text is
// parsed, any other text gives none (never an error). Other kinds throw.
std::optional<double> numberOrText(const Json &j, const char *key);
std::optional<qint64> intOrText(const Json &j, const char *key);

// The whole value must be an object (or array); throws otherwise.
void requireObject(const Json &j, const char *what);
void requireArray(const Json &j, const char *what);

// The object under key; absent or null fails like a value of another kind.
const Json &requiredObject(const Json &j, const char *key);
// Keys whose use the client does not know: whatever arrives (null when
// absent), written back unchanged.
Json anyValue(const Json &j, const char *key);
// A number kept as received, integer or real (null when absent).
Json numberAsReceived(const Json &j, const char *key);
// A list whose elements are taken in their text form (texts as they are,
// numbers and other values as their JSON text); absent or null gives an
// empty list, a value that is not a list throws.
QStringList textList(const Json &j, const char *key);

// A list of records under key (none when absent or null); any element of the
// wrong kind fails the whole list.
template <typename T>
std::optional<QList<T>> optList(const Json &j, const char *key)
{
    const Json *list = optArray(j, key);
    if (!list)
        return std::nullopt;
    QList<T> out;
    out.reserve(qsizetype(list->size()));
    for (const Json &e : *list)
        out.append(T::fromJson(e));
    return out;
}

namespace detail {
// The value under key, or nullptr when the value is not an object, or the key is absent or null.
const Json *find(const Json &j, const char *key);
[[noreturn]] void wrongKind(const char *key, const char *expected, const Json &value);
// A number as is, a numeric text parsed; none for any other text or kind.
std::optional<double> decimalOf(const Json &value);
} // namespace detail

} // namespace JsonRead

namespace JsonWrite {
// An empty object with room for `members`, where a record's writer starts:
// an object that grows copies every member it holds (its keys are const, so
// they cannot move), nested values and all: writing a product took half
// again as long.
inline Json object(std::size_t members)
{
    Json out = Json::object();
    out.get_ref<Json::object_t &>().reserve(members);
    return out;
}

// A list of records, null when absent.
template <typename T>
Json list(const std::optional<QList<T>> &records)
{
    if (!records)
        return nullptr;
    Json out = Json::array();
    out.get_ref<Json::array_t &>().reserve(size_t(records->size()));
    for (const T &e : *records)
        out.push_back(e.toJson());
    return out;
}

// Optional values written as null when absent.
Json value(const std::optional<qint64> &v);
Json value(const std::optional<double> &v);
Json value(const std::optional<QString> &v);
Json value(const std::optional<bool> &v);
inline Json text(const QString &s) { return s.toStdString(); }
} // namespace JsonWrite

// A value the back office sends either as text or as a number (a tax or
// commercial number, an address, an invoice id), as printed; anything else empty.
QString jsonText(const Json &value);

inline QString toQString(const Json &j)
{
    return QString::fromStdString(j.get<std::string>());
}
