/*
 * Keeps JSON numbers in integer or real form and turns loosely typed values into flags, decimals
 * and text. The keyed readers look values up through find, which returns nullptr for an absent
 * key, a null or a non-object, so those three cases look alike to them. A kind that a strict
 * reader cannot take goes to wrongKind, which throws and does not return; that is why several
 * functions end without a return. decimalText fixes how a real looks, and textForm relies on it.
 */
#include "core/model/json_number.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

#include "core/model/safe_json.h"

namespace {
using JsonRead::detail::find;
using JsonRead::detail::wrongKind;
} // namespace

JsonNumber JsonNumber::integer(qint64 value)
{
    JsonNumber n;
    n._int = value;
    n._integer = true;
    return n;
}

JsonNumber JsonNumber::of(const Json &number)
{
    // is_number_integer is also true for unsigned values, so 3 takes this path and is written back
    // as 3, while 3.0 falls through and stays a real.
    if (number.is_number_integer())
        return integer(number.get<qint64>());
    return JsonNumber(number.get<double>());
}

namespace JsonRead {

std::optional<JsonNumber> optJsonNumber(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return JsonNumber::of(*v);
    wrongKind(key, "a number", *v);
}

double requireNumber(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (v && v->is_number())
        return v->get<double>();
    if (!v)
        throw DataFormatError(std::string("data format error: \"") + key + "\" is missing");
    wrongKind(key, "a number", *v);
}

std::optional<bool> optFlag(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>();
    // A real is refused even when whole: 1.0 goes on to wrongKind and throws.
    if (v->is_number_integer())
        return v->get<qint64>() == 1;
    wrongKind(key, "a flag", *v);
}

std::optional<QString> optTextForm(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    if (!v)
        return std::nullopt;
    return textForm(*v);
}

std::optional<double> lenientDecimal(const Json &j, const char *key)
{
    const Json *v = find(j, key);
    return v ? detail::decimalOf(*v) : std::nullopt;
}

QString textForm(const Json &value)
{
    // Lists and maps recurse, and nested texts are added without quotes, so ["a", 2.5] gives [a,
    // 2.5], which cannot be parsed again as JSON. Unsigned has its own case so that a value above
    // the qint64 range keeps its digits.
    switch (value.type()) {
    case Json::value_t::string: return toQString(value);
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return JsonWrite::decimalText(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array: {
        QStringList parts;
        for (const Json &e : value)
            parts << textForm(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + textForm(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default: return QStringLiteral("null");
    }
}

Json parseText(const QString &text, const char *what)
{
    const QByteArray bytes = text.toUtf8();
    Json j = SafeJson::parse(bytes);
    if (j.is_discarded())
        throw DataFormatError(std::string("data format error: ") + what + " is not valid JSON");
    return j;
}

} // namespace JsonRead

namespace JsonWrite {

Json value(const std::optional<JsonNumber> &v) { return v ? v->toJson() : Json(nullptr); }

QString decimalText(double v)
{
    // Infinities and NaN leave here, since their text has neither a point nor an e and would
    // otherwise get ".0" appended.
    if (!std::isfinite(v))
        return QString::number(v);
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // An exponent already marks a real: 1e+22 stays as it is, while 5 becomes 5.0.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

} // namespace JsonWrite
