#include "core/model/safe_json.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace SafeJson {

int depthOf(const char *begin, const char *end, int stopAbove)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

bool tooDeep(const char *begin, const char *end)
{
    return depthOf(begin, end, maxDepth) > maxDepth;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Past the string whose opening quote is at p (end when it never closes).
const char *pastString(const char *p, const char *end)
{
    for (++p; p < end; ++p) {
        if (*p == '\\')
            ++p;
        else if (*p == '"')
            return p + 1;
    }
    return end;
}

// Past the value starting at p (an object or array with all it holds, a
// string or a bare word); end when it never ends.
const char *pastValue(const char *p, const char *end)
{
    if (p >= end)
        return end;
    if (*p == '"')
        return pastString(p, end);
    if (*p != '{' && *p != '[') {
        while (p < end && *p != ',' && *p != '}' && *p != ']' && !isBlank(*p))
            ++p;
        return p;
    }
    size_t depth = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            p = pastString(p, end);
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return p + 1;
        }
        ++p;
    }
    return end;
}

// A JSON string token decoded (escapes and all); none when it is not one.
std::optional<std::string> decoded(const char *begin, const char *end)
{
    Json text = Json::parse(begin, end, nullptr, false);
    if (!text.is_string())
        return std::nullopt;
    return text.get_ref<std::string &>();
}

// Builds a value bottom-up from the parser's events: the members of every
// open array and object wait in a frame, kept from value to value so their
// room is reused, until the container ends.
class ValueBuilder final : public nlohmann::json_sax<Json>
{
public:
    Json result;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool value) override { return put(Json(value)); }
    bool number_integer(number_integer_t value) override { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return put(Json(value)); }
    // Texts and names are copied: the parser hands its own buffer, grown to
    // the longest token so far, which a move would keep in every value.
    bool string(string_t &value) override { return put(Json(value)); }
    bool binary(binary_t &value) override { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t &name) override
    {
        std::vector<std::string> &keys = _frames[_depth - 1].keys;
        if (keys.size() >= maxKeys) {
            tooManyKeys = true;
            return false;
        }
        keys.push_back(name);
        return true;
    }
    bool end_object() override
    {
        Frame &frame = _frames[--_depth];
        const size_t n = frame.values.size();
        markRepeats(frame);
        Json object(Json::value_t::object);
        // The members go in as they are: the map's own insertion would look
        // for an equal key first, a cost that grows with the square of them.
        using Members = std::vector<std::pair<const std::string, Json>>;
        Members &members = *object.get_ptr<Json::object_t *>();
        members.reserve(n - frame.repeats);
        for (size_t i = 0; i < n; ++i)
            if (!frame.repeated[i])
                members.emplace_back(std::move(frame.keys[i]), std::move(frame.values[i]));
        frame.keys.clear();
        frame.values.clear();
        return put(std::move(object));
    }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override
    {
        Frame &frame = _frames[--_depth];
        Json array(Json::value_t::array);
        auto &elements = *array.get_ptr<Json::array_t *>();
        elements.reserve(frame.values.size());
        for (Json &value : frame.values)
            elements.push_back(std::move(value));
        frame.values.clear();
        return put(std::move(array));
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

    bool tooManyKeys = false;

private:
    struct Frame
    {
        std::vector<std::string> keys;
        std::vector<Json> values;
        std::vector<bool> repeated; // of each key: an earlier member has it
        size_t repeats = 0;
    };

    // Marks every key that an earlier member of the object already has.
    static void markRepeats(Frame &frame)
    {
        const size_t n = frame.keys.size();
        frame.repeated.assign(n, false);
        frame.repeats = 0;
        if (n < 2)
            return;
        if (n <= 64) {
            // A record's few dozen keys: comparing is cheaper than hashing.
            for (size_t i = 1; i < n; ++i)
                for (size_t j = 0; j < i; ++j)
                    if (!frame.repeated[j] && frame.keys[j] == frame.keys[i]) {
                        frame.repeated[i] = true;
                        ++frame.repeats;
                        break;
                    }
            return;
        }
        std::unordered_set<std::string_view> seen;
        seen.reserve(n);
        for (size_t i = 0; i < n; ++i)
            if (!seen.insert(std::string_view(frame.keys[i])).second) {
                frame.repeated[i] = true;
                ++frame.repeats;
            }
    }

    bool open()
    {
        if (_depth == _frames.size())
            _frames.emplace_back();
        ++_depth;
        return true;
    }
    bool put(Json &&value)
    {
        if (_depth == 0)
            result = std::move(value);
        else
            _frames[_depth - 1].values.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> _frames;
    size_t _depth = 0;
};

} // namespace

Json parseChecked(const char *begin, const char *end, Refusal *why)
{
    ValueBuilder builder;
    const bool read = Json::sax_parse(begin, end, &builder);
    if (why)
        *why = read ? Refusal::None : builder.tooManyKeys ? Refusal::TooManyKeys : Refusal::NotJson;
    if (!read)
        return Json(Json::value_t::discarded);
    return std::move(builder.result);
}

Json parse(const char *begin, const char *end, Refusal *why)
{
    if (tooDeep(begin, end)) {
        if (why)
            *why = Refusal::TooDeep;
        return Json(Json::value_t::discarded);
    }
    return parseChecked(begin, end, why);
}

std::optional<std::string> memberText(const char *begin, const char *end, std::string_view name)
{
    const char *p = begin;
    const auto skipBlanks = [&p, end] {
        while (p < end && isBlank(*p))
            ++p;
    };
    skipBlanks();
    if (p >= end || *p != '{')
        return std::nullopt;
    ++p;
    for (;;) {
        skipBlanks();
        if (p >= end || *p != '"')
            return std::nullopt; // the end of the object, or broken text
        const char *keyBegin = p;
        p = pastString(p, end);
        const std::string_view raw(keyBegin + 1, size_t(std::max<std::ptrdiff_t>(0, p - keyBegin - 2)));
        bool named = raw == name;
        if (!named && raw.find('\\') != std::string_view::npos) {
            const std::optional<std::string> key = decoded(keyBegin, p);
            named = key && *key == name;
        }
        skipBlanks();
        if (p >= end || *p != ':')
            return std::nullopt;
        ++p;
        skipBlanks();
        const char *valueBegin = p;
        p = pastValue(p, end);
        if (named) // the first member of that name decides, as parse reads it
            return valueBegin < end && *valueBegin == '"' ? decoded(valueBegin, p) : std::nullopt;
        skipBlanks();
        if (p >= end || *p != ',')
            return std::nullopt;
        ++p;
    }
}

Json parse(const QByteArray &text, Refusal *why) { return parse(text.constData(), text.constData() + text.size(), why); }

Json parse(const std::string &text, Refusal *why) { return parse(text.data(), text.data() + text.size(), why); }

Json parse(const QString &text, Refusal *why) { return parse(text.toUtf8(), why); }

} // namespace SafeJson
