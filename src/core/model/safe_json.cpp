#include "core/model/safe_json.h"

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
        _frames[_depth - 1].keys.push_back(name);
        return true;
    }
    bool end_object() override
    {
        Frame &frame = _frames[--_depth];
        Json object(Json::value_t::object);
        auto &members = *object.get_ptr<Json::object_t *>();
        members.reserve(frame.values.size());
        for (size_t i = 0; i < frame.values.size(); ++i)
            members[std::move(frame.keys[i])] = std::move(frame.values[i]);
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

private:
    struct Frame
    {
        std::vector<std::string> keys;
        std::vector<Json> values;
    };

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

Json parseChecked(const char *begin, const char *end)
{
    ValueBuilder builder;
    if (!Json::sax_parse(begin, end, &builder))
        return Json(Json::value_t::discarded);
    return std::move(builder.result);
}

Json parse(const char *begin, const char *end)
{
    if (tooDeep(begin, end))
        return Json(Json::value_t::discarded);
    return parseChecked(begin, end);
}

Json parse(const QByteArray &text) { return parse(text.constData(), text.constData() + text.size()); }

Json parse(const std::string &text) { return parse(text.data(), text.data() + text.size()); }

Json parse(const QString &text) { return parse(text.toUtf8()); }

} // namespace SafeJson
