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

Json parse(const char *begin, const char *end)
{
    if (tooDeep(begin, end))
        return Json(Json::value_t::discarded);
    return Json::parse(begin, end, nullptr, false);
}

Json parse(const QByteArray &text) { return parse(text.constData(), text.constData() + text.size()); }

Json parse(const std::string &text) { return parse(text.data(), text.data() + text.size()); }

Json parse(const QString &text) { return parse(text.toUtf8()); }

} // namespace SafeJson
