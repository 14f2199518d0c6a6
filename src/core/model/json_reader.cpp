/*
 * Looks up a key in a JSON object and holds its value to the kind the caller expects, throwing
 * DataFormatError otherwise. The keyed readers share find for the lookup and wrongKind for the
 * failure, while requireObject and requireArray check a whole value. Because find treats a
 * non-object as having no keys, a record reader needs requireObject first, or a bare text would
 * read as a record with nothing set. Pointers and references handed out point into the JSON passed
 * in, so that value must outlive them unchanged.
 */
#include "core/model/json_reader.h"

#include <cmath>

namespace JsonRead::detail {

void wrongKind(const char *key, const char *expected, const Json &value)
{
    throw DataFormatError(std::string("data format error: \"") + key + "\" should be " + expected + ", got "
                          + value.type_name());
}

const Json *find(const Json &j, const char *key)
{
    if (!j.is_object())
        return nullptr;
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<double> decimalOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = toQString(value).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

} // namespace JsonRead::detail

namespace {
using JsonRead::detail::find;
using JsonRead::detail::wrongKind;
} // namespace

namespace JsonRead {

std::optional<qint64> optInt(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    // A real is not rounded: 3.0 throws here although it is whole.
    if (v->is_number_integer())
        return v->get<qint64>();
    wrongKind(key, "an integer", *v);
}

std::optional<double> optNumber(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    // The integer form is lost: 3 comes back as the double 3.0. Where it must be written back as
    // an integer, optJsonNumber or numberAsReceived keeps it.
    if (v->is_number())
        return v->get<double>();
    wrongKind(key, "a number", *v);
}

std::optional<QString> optString(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    if (v->is_string())
        return toQString(*v);
    wrongKind(key, "a text", *v);
}

std::optional<bool> optBool(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>();
    wrongKind(key, "a boolean", *v);
}

const Json *optObject(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (v && !v->is_object())
        wrongKind(key, "an object", *v);
    return v;
}

const Json *optArray(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (v && !v->is_array())
        wrongKind(key, "a list", *v);
    return v;
}

std::optional<double> numberOrText(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    // Flags, lists and objects are kept away from decimalOf, which would return none for them
    // instead of failing.
    if (v->is_number() || v->is_string())
        return detail::decimalOf(*v);
    wrongKind(key, "a number or a numeric text", *v);
}

std::optional<qint64> intOrText(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_string()) {
        bool ok = false;
        // The text must be a whole decimal integer within the qint64 range: " 42 " gives 42 and
        // "4.5" gives none, though a JSON real 4.5 throws below.
        const qint64 n = toQString(*v).trimmed().toLongLong(&ok);
        if (ok)
            return n;
        return std::nullopt;
    }
    wrongKind(key, "an integer or a numeric text", *v);
}

void requireObject(const Json &j, const char *what)
{
    if (!j.is_object())
        throw DataFormatError(std::string("data format error: ") + what + " should be an object, got " + j.type_name());
}

void requireArray(const Json &j, const char *what)
{
    if (!j.is_array())
        throw DataFormatError(std::string("data format error: ") + what + " should be a list, got " + j.type_name());
}

const Json &requiredObject(const Json &j, const char *key)
{
    const Json *v = optObject(j, key);
    if (!v)
        throw DataFormatError(std::string("data format error: \"") + key + "\" is missing");
    return *v;
}

Json anyValue(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    return v ? *v : Json(nullptr);
}

Json numberAsReceived(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return nullptr;
    if (v->is_number())
        return *v;
    wrongKind(key, "a number", *v);
}

QStringList textList(const Json &j, const char *key)
{
    const Json *v = optArray(j, key);
    QStringList out;
    if (!v)
        return out;
    // dump gives JSON text, so ["a", 2, null] becomes "a", "2" and "null"; a null element is not
    // dropped.
    for (const Json &element : *v)
        out.append(element.is_string() ? toQString(element) : QString::fromStdString(element.dump()));
    return out;
}

} // namespace JsonRead

namespace JsonWrite {

Json value(const std::optional<qint64> &v) { return v ? Json(*v) : Json(nullptr); }
Json value(const std::optional<double> &v) { return v ? Json(*v) : Json(nullptr); }
Json value(const std::optional<QString> &v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json value(const std::optional<bool> &v) { return v ? Json(*v) : Json(nullptr); }

} // namespace JsonWrite

QString jsonText(const Json &value)
{
    if (value.is_string())
        return toQString(value);
    // Must come before is_number, which is true for integers too: the 15-digit format would turn a
    // 16-digit id into exponent form.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as 0.3; a real such as
    // 5.0 prints as 5.
    if (value.is_number())
        return QString::number(value.get<double>(), 'g', 15);
    return {};
}
