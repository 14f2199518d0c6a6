#include "core/repository/json_cache.h"

#include "core/repository/local_store.h"
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <cstring>
#include <utility>

#include "core/model/json_number.h"
#include "core/model/safe_json.h"

namespace JsonCache {

namespace {

// Below this many elements the list is read on the calling thread.
constexpr qsizetype kParallelFrom = 2000;

[[noreturn]] void notAList(const char *what)
{
    throw DataFormatError(std::string("data format error: ") + what + " is not a valid JSON list");
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Position of the quote that closes a string starting at `from` (n when none).
qsizetype closingQuote(const char *s, qsizetype from, qsizetype n)
{
    while (from < n) {
        const void *hit = std::memchr(s + from, '"', size_t(n - from));
        if (!hit)
            return n;
        const qsizetype at = static_cast<const char *>(hit) - s;
        // An odd run of backslashes escapes the quote. The run cannot reach
        // back past s[from - 1]: that is the opening or an escaped quote.
        qsizetype backslashes = 0;
        while (s[at - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return at;
        from = at + 1;
    }
    return n;
}

// The byte ranges of the top-level elements of a JSON list text. Only the
// nesting and the strings are followed here; each element is parsed strictly later.
QList<std::pair<qsizetype, qsizetype>> splitList(const QByteArray &text, const char *what)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    const char *s = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < n && isSpace(s[i]))
            ++i;
    };
    skipSpace();
    if (i >= n || s[i] != '[')
        notAList(what);
    ++i;
    skipSpace();
    if (i < n && s[i] == ']') {
        ++i;
    } else {
        for (;;) {
            skipSpace();
            const qsizetype begin = i;
            int depth = 0;
            while (i < n) {
                const char c = s[i];
                if (c == '"') {
                    i = closingQuote(s, i + 1, n);
                    if (i >= n)
                        notAList(what);
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (depth == 0)
                        break;
                    --depth;
                } else if (c == ',' && depth == 0) {
                    break;
                }
                ++i;
            }
            if (i >= n || begin == i)
                notAList(what);
            ranges.append({begin, i});
            if (s[i] == ']') {
                ++i;
                break;
            }
            ++i; // the comma
        }
    }
    skipSpace();
    if (i != n)
        notAList(what);
    return ranges;
}

// Builds the document like the library's own parser, but appends object
// keys without first searching for an earlier equal key: a cached product
// has 38 keys, and that search was a large share of reading a catalogue.
// (A repeated key is kept twice; look-ups find the first, as before.)
class FastDomBuilder
{
public:
    explicit FastDomBuilder(Json &root) : _root(root) {}

    bool null() { return place(nullptr); }
    bool boolean(bool v) { return place(v); }
    bool number_integer(Json::number_integer_t v) { return place(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return place(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &) { return place(v); }
    bool string(Json::string_t &v) { return place(std::move(v)); }
    bool binary(Json::binary_t &v) { return place(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(Json::string_t &k)
    {
        _key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    using Members = std::vector<std::pair<const Json::object_t::key_type, Json>>;

    Json *append(Json &&value)
    {
        if (_stack.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Json *top = _stack.back();
        if (top->is_array()) {
            auto &items = top->get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        Members &members = top->get_ref<Json::object_t &>();
        members.emplace_back(std::move(_key), std::move(value));
        return &members.back().second;
    }
    bool place(Json &&value)
    {
        append(std::move(value));
        return true;
    }
    bool open(Json &&container)
    {
        _stack.push_back(append(std::move(container)));
        return true;
    }
    bool close()
    {
        _stack.pop_back();
        return true;
    }

    Json &_root;
    std::vector<Json *> _stack;
    Json::string_t _key;
};

// Parses one element strictly; false when it is not valid JSON.
bool parseElement(const char *begin, const char *end, Json &out)
{
    FastDomBuilder builder(out);
    return Json::sax_parse(begin, end, &builder, nlohmann::detail::input_format_t::json, true);
}

struct Chunk
{
    qsizetype from;
    qsizetype to;
};

} // namespace

std::optional<Json> read(LocalStore &store, const QString &key)
{
    const std::optional<QByteArray> text = readText(store, key);
    if (!text)
        return std::nullopt;
    Json j = SafeJson::parse(text->constBegin(), text->constEnd());
    if (j.is_discarded())
        throw DataFormatError("data format error: the stored \"" + key.toStdString() + "\" is not valid JSON");
    return j;
}

std::optional<QByteArray> readText(LocalStore &store, const QString &key)
{
    const QVariant stored = store.getData(key);
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() != QMetaType::QString)
        throw DataFormatError("data format error: the stored \"" + key.toStdString() + "\" is not a text");
    return stored.toString().toUtf8();
}

bool write(LocalStore &store, const QString &key, const Json &value)
{
    return store.saveData(key, QString::fromStdString(value.dump()));
}

bool removeFirst(LocalStore &store, const QString &key, const Json &entry)
{
    const std::optional<Json> stored = read(store, key);
    if (!stored || !stored->is_array())
        return false;
    Json left = Json::array();
    bool dropped = false;
    for (const Json &e : *stored) {
        if (!dropped && e == entry) {
            dropped = true;
            continue;
        }
        left.push_back(e);
    }
    if (!dropped)
        return false;
    return left.empty() ? store.removeData(key) : write(store, key, left);
}

qsizetype readElements(const QByteArray &utf8, const char *what, const std::function<void(qsizetype)> &prepare,
                       const std::function<void(qsizetype, const Json &)> &read)
{
    const QList<std::pair<qsizetype, qsizetype>> ranges = splitList(utf8, what);
    prepare(ranges.size());

    // The first failure by position is the one reported, as a serial read would.
    QMutex failureLock;
    qsizetype failedAt = -1;
    std::string failure;
    const auto readChunk = [&](const Chunk &chunk) {
        for (qsizetype i = chunk.from; i < chunk.to; ++i) {
            const char *begin = utf8.constData() + ranges[i].first;
            const char *end = utf8.constData() + ranges[i].second;
            try {
                Json element;
                if (!parseElement(begin, end, element))
                    throw DataFormatError(std::string("data format error: an element of ") + what + " is not valid JSON");
                read(i, element);
            } catch (const std::exception &e) {
                QMutexLocker lock(&failureLock);
                if (failedAt < 0 || i < failedAt) {
                    failedAt = i;
                    failure = e.what();
                }
                return;
            }
        }
    };

    const qsizetype count = ranges.size();
    if (count < kParallelFrom) {
        readChunk({0, count});
    } else {
        const qsizetype parts = qsizetype(QThread::idealThreadCount()) * 4;
        const qsizetype size = (count + parts - 1) / parts;
        QList<Chunk> chunks;
        for (qsizetype from = 0; from < count; from += size)
            chunks.append({from, std::min(count, from + size)});
        // Called from a task of the pool (the start-up reads are), this thread
        // gives its place back while it waits: with a pool of one thread (one
        // core) the pieces would otherwise wait for it for ever.
        QThreadPool *pool = QThreadPool::globalInstance();
        const bool onPool = pool->contains(QThread::currentThread());
        if (onPool)
            pool->releaseThread();
        QtConcurrent::blockingMap(chunks, readChunk);
        if (onPool)
            pool->reserveThread();
    }
    if (failedAt >= 0)
        throw DataFormatError(failure);
    return count;
}

} // namespace JsonCache
