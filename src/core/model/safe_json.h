#pragma once

#include <QByteArray>
#include <QString>
#include "base/json_value.h"
#include <optional>
#include <string>
#include <string_view>

// Parsing JSON that comes from outside the program (REST bodies, realtime
// frames, customer-display lines). A text nested deeper than maxDepth is
// refused before any value is built: our record readers, and copying a
// value, recurse once per level, so a hostile depth would overflow the stack.
namespace SafeJson {

constexpr int maxDepth = 64;
// No record has more than a few dozen members; an object with more than
// this many is refused as soon as its member past the bound is read.
constexpr size_t maxKeys = 10000;

// Why a text was not read.
enum class Refusal { None, NotJson, TooDeep, TooManyKeys };

// The deepest nesting of arrays and objects in the text (a bare value is 0;
// "[[]]" is 2), counting stops once `stopAbove` is passed. Brackets inside
// strings do not count. Valid JSON is measured exactly; for broken text the
// figure means nothing, but the parse then fails anyway.
int depthOf(const char *begin, const char *end, int stopAbove = maxDepth);
bool tooDeep(const char *begin, const char *end);

// The parsed value, or a discarded value (is_discarded()) when the text is
// not JSON, is nested deeper than maxDepth or has an object of more than
// maxKeys members (`why`, when given, says which). Never throws.
//
// A repeated key keeps its first place and its first value, as every other
// reader of ours reads it (the fast product and catalogue readers, the
// stored lists): one record never reads two ways. Otherwise the value is the
// one the library's own parser gives, built leaner and in time linear in
// the members: each object is made once its members are read, with room
// for exactly them. The library's
// parser adds members one by one, and an object growing copies every member
// it holds (its keys are const, so they cannot move), nested values and all,
// and keeps room for up to twice the members: 100,000 products as one text
// took a tenth more time and half as much memory again (345 MB, not 225).
Json parse(const char *begin, const char *end, Refusal *why = nullptr);
// The same for text whose depth the caller has checked with tooDeep.
Json parseChecked(const char *begin, const char *end, Refusal *why = nullptr);
// The text of a top-level object's member `name` (its first, as parse reads
// it), read without building any value, or none when the text is no object,
// has no such member or its value is not a text. A realtime frame's event
// and channel are read so before its body: one for another channel is let
// go unread. Broken text may give a value that parse then refuses.
std::optional<std::string> memberText(const char *begin, const char *end, std::string_view name);

Json parse(const QByteArray &text, Refusal *why = nullptr);
Json parse(const std::string &text, Refusal *why = nullptr);
Json parse(const QString &text, Refusal *why = nullptr);

} // namespace SafeJson
