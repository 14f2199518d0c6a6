#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/model/json_reader.h"

// A JSON number kept in the form it arrived in: an integer is written back
// as an integer, a real as a real. Arithmetic sees a double. Records use it
// for the keys the back office sends as "a number" (either form), so a
// value that is only carried is written back unchanged.
class JsonNumber
{
public:
    JsonNumber() = default; // the integer 0
    JsonNumber(double value) : _value(value), _integer(false) {}
    static JsonNumber integer(qint64 value);

    double value() const { return _integer ? double(_int) : _value; }
    operator double() const { return value(); }
    bool isInteger() const { return _integer; }
    Json toJson() const { return _integer ? Json(_int) : Json(_value); }

    // The number held by a JSON value that is a number.
    static JsonNumber of(const Json &number);

private:
    double _value = 0;
    qint64 _int = 0;
    bool _integer = true;
};

namespace JsonRead {

// A number in the form received; absent or null gives none; another kind throws.
std::optional<JsonNumber> optJsonNumber(const Json &j, const char *key);
// A number that must be there (an integer is taken as its decimal value).
double requireNumber(const Json &j, const char *key);
// A flag that may also come as an integer: 1 gives true, any other integer false.
std::optional<bool> optFlag(const Json &j, const char *key);
// Any value turned into its text form (the number 2 gives "2"); absent or null gives none.
std::optional<QString> optTextForm(const Json &j, const char *key);
// A number or a numeric text; every other value (another text, a flag, an
// object) gives none. Never throws.
std::optional<double> lenientDecimal(const Json &j, const char *key);

// The text form of a value: a text unchanged, an integer in decimal, a real
// as its shortest text with at least one digit after the point, a list as
// "[a, b]", a map as "{key: value}", true/false/null as those words.
QString textForm(const Json &value);

// Parses a stored JSON text; a text that does not parse throws DataFormatError.
Json parseText(const QString &text, const char *what);

} // namespace JsonRead

namespace JsonWrite {
Json value(const std::optional<JsonNumber> &v);
// The shortest text of a real with at least one digit after the point: "5.0", "2.5".
QString decimalText(double v);
} // namespace JsonWrite
