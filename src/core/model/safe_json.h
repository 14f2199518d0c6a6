#pragma once

#include <QByteArray>
#include <QString>
#include "base/json_value.h"
#include <string>

// Parsing JSON that comes from outside the program (REST bodies, realtime
// frames, customer-display lines). A text nested deeper than maxDepth is
// refused before any value is built: our record readers, and copying a
// value, recurse once per level, so a hostile depth would overflow the stack.
namespace SafeJson {

constexpr int maxDepth = 64;

// The deepest nesting of arrays and objects in the text (a bare value is 0;
// "[[]]" is 2), counting stops once `stopAbove` is passed. Brackets inside
// strings do not count. Valid JSON is measured exactly; for broken text the
// figure means nothing, but the parse then fails anyway.
int depthOf(const char *begin, const char *end, int stopAbove = maxDepth);
bool tooDeep(const char *begin, const char *end);

// The parsed value, or a discarded value (is_discarded()) when the text is
// not JSON or is nested deeper than maxDepth. Never throws.
//
// The value is the one the library's own parser gives (a repeated key keeps
// its first place and its last value), built leaner: each object is made
// once its members are read, with room for exactly them. The library's
// parser adds members one by one, and an object growing copies every member
// it holds (its keys are const, so they cannot move), nested values and all,
// and keeps room for up to twice the members: 100,000 products as one text
// took a tenth more time and half as much memory again (345 MB, not 225).
Json parse(const char *begin, const char *end);
// The same for text whose depth the caller has checked with tooDeep.
Json parseChecked(const char *begin, const char *end);
Json parse(const QByteArray &text);
Json parse(const std::string &text);
Json parse(const QString &text);

} // namespace SafeJson
