/*
 * Finds and ranks products by typed text over their names and barcode. KeyList packs the texts of
 * all products into one growing buffer, with three starts per product. In the ranked searches a
 * product is a hit when one of its texts holds the lower-cased query, and its score is the sum of
 * three similarities, each comparing letter pairs with a query prepared once. Ranking keeps only
 * the best hits and can pause between slices; rank over a source list sorts every hit, and
 * barcodeHits scores nothing.
 */
#include "core/model/product_search.h"

#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace ProductSearch {

namespace {

// QChar::isSpace without its out-of-line look-up for the letters names are
// written in: no character from U+0100 to U+167F is a space, and Arabic
// names are all in that range.
inline bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x100 && u < 0x1680)
        return false;
    return c.isSpace();
}

// Whether hay holds needle (not empty). Names are short: a plain walk for
// the first letter beats a general search set up for every name.
inline bool holds(QStringView hay, QStringView needle)
{
    // The needle must have a first letter to read, so callers test for an empty one before
    // calling. With 5 letters in hay and 3 in needle, last is p + 2, giving three starting places.
    const qsizetype n = needle.size();
    if (n > hay.size())
        return false;
    const char16_t *p = hay.utf16();
    const char16_t *const last = p + (hay.size() - n);
    const char16_t *const rest = needle.utf16() + 1;
    const char16_t first = needle.front().unicode();
    for (; p <= last; ++p)
        if (*p == first && std::equal(rest, rest + (n - 1), p + 1))
            return true;
    return false;
}

// Letter pairs of a text without its whitespace, as (first << 16 | second).
// Small texts stay on the stack: this runs for every hit of a keystroke.
class Pairs
{
public:
    // Pairs reach across whitespace: "ab c" gives 3 letters and the pairs ab and bc. One letter or
    // none gives no pairs.
    explicit Pairs(QStringView text)
    {
        char16_t previous = 0;
        bool havePrevious = false;
        for (const QChar c : text) {
            if (isBlank(c))
                continue;
            ++_letters;
            const char16_t u = c.unicode();
            if (havePrevious)
                push((quint32(previous) << 16) | u);
            previous = u;
            havePrevious = true;
        }
    }
    qsizetype letters() const { return _letters; }
    qsizetype size() const { return _size; }
    const quint32 *data() const { return _heap.empty() ? _inline : _heap.data(); }

private:
    void push(quint32 pair)
    {
        // The 49th pair copies the first 48 to the heap; from then on the heap is not empty, so
        // push and data() use it alone.
        if (_size < qsizetype(std::size(_inline)) && _heap.empty()) {
            _inline[_size++] = pair;
            return;
        }
        if (_heap.empty())
            _heap.assign(_inline, _inline + _size);
        _heap.push_back(pair);
        ++_size;
    }

    quint32 _inline[48];
    std::vector<quint32> _heap;
    qsizetype _size = 0;
    qsizetype _letters = 0;
};

// Walks both texts at once, skipping blanks on each side before the end test and every comparison,
// so trailing blanks do not count: "a b" equals "ab ".
bool equalWithoutSpace(QStringView a, QStringView b)
{
    qsizetype i = 0, k = 0;
    for (;;) {
        while (i < a.size() && isBlank(a[i]))
            ++i;
        while (k < b.size() && isBlank(b[k]))
            ++k;
        if (i == a.size() || k == b.size())
            return i == a.size() && k == b.size();
        if (a[i] != b[k])
            return false;
        ++i;
        ++k;
    }
}

// Shared pairs of two pair lists (a multiset intersection).
qsizetype shared(const Pairs &a, const Pairs &b)
{
    // The shorter list is marked off as pairs are matched.
    const Pairs &small = a.size() <= b.size() ? a : b;
    const Pairs &large = a.size() <= b.size() ? b : a;
    std::vector<bool> usedHeap;
    bool usedInline[48] = {};
    bool *used = usedInline;
    if (small.size() > 48) {
        usedHeap.assign(size_t(small.size()), false);
        used = nullptr;
    }
    qsizetype count = 0;
    const quint32 *s = small.data();
    const quint32 *l = large.data();
    for (qsizetype i = 0; i < large.size(); ++i) {
        // Each pair of the shorter list can be matched once: "aaa" and "aaaa" hold aa twice and
        // three times and share 2, not 6.
        for (qsizetype k = 0; k < small.size(); ++k) {
            const bool taken = used ? used[k] : bool(usedHeap[size_t(k)]);
            if (!taken && s[k] == l[i]) {
                if (used)
                    used[k] = true;
                else
                    usedHeap[size_t(k)] = true;
                ++count;
                break;
            }
        }
    }
    return count;
}

// The general form, for queries too long to match as the name is walked.
double pairSimilarity(QStringView text, const Pairs &query, QStringView queryText)
{
    const Pairs pairs(text);
    if (pairs.letters() == 0 && query.letters() == 0)
        return 1;
    if (pairs.letters() == 0 || query.letters() == 0)
        return 0;
    if (pairs.letters() == query.letters() && equalWithoutSpace(text, queryText))
        return 1;
    if (pairs.letters() < 2 || query.letters() < 2)
        return 0;
    return 2.0 * double(shared(pairs, query)) / double(pairs.size() + query.size());
}

// The query of one keystroke, prepared once for the whole catalogue. A query
// is short, so a name's pairs are matched against it as the name is walked,
// without collecting them first.
class Query
{
public:
    explicit Query(QStringView typed) : _typed(typed), _pairs(typed) {}

    // Twice the shared pairs over the pairs of both, from 0 to 1: text "milk" (mi, il, lk) against
    // query "mil" (mi, il) matches 2 and gives 2 * 2 / (3 + 2) = 0.8. A text equal but for
    // whitespace gives 1.
    double similarity(QStringView text) const
    {
        const qsizetype queryLetters = _pairs.letters();
        // Fewer than two letters have no pairs: only an equal text scores.
        if (queryLetters == 0)
            return hasLetter(text) ? 0 : 1;
        if (queryLetters == 1)
            return equalWithoutSpace(text, _typed) ? 1 : 0;
        if (_pairs.size() > kMaxPairs)
            return pairSimilarity(text, _pairs, _typed);

        bool used[kMaxPairs] = {};
        const quint32 *queryPairs = _pairs.data();
        const qsizetype queryPairCount = _pairs.size();
        qsizetype letters = 0;
        qsizetype matched = 0;
        char16_t previous = 0;
        for (const QChar c : text) {
            if (isBlank(c))
                continue;
            const char16_t u = c.unicode();
            if (letters++ > 0) {
                const quint32 pair = (quint32(previous) << 16) | u;
                for (qsizetype k = 0; k < queryPairCount; ++k) {
                    if (!used[k] && queryPairs[k] == pair) {
                        used[k] = true;
                        ++matched;
                        break;
                    }
                }
            }
            previous = u;
        }
        if (letters == 0)
            return 0;
        if (letters == queryLetters && equalWithoutSpace(text, _typed))
            return 1;
        if (letters < 2)
            return 0;
        return 2.0 * double(matched) / double(letters - 1 + queryPairCount);
    }

private:
    static bool hasLetter(QStringView text)
    {
        for (const QChar c : text)
            if (!isBlank(c))
                return true;
        return false;
    }

    // Equal to the inline room in Pairs, and the size of the `used` array on the stack; a query of
    // 50 letters has 49 pairs and takes the general form.
    static constexpr qsizetype kMaxPairs = 48;
    QStringView _typed;
    Pairs _pairs;
};

} // namespace

Key Key::of(const Product &product)
{
    return {product.arName.value_or(QString()).toLower(), product.enName.value_or(QString()).toLower(),
            product.barcode.value_or(QString()).toLower()};
}

KeyList::~KeyList()
{
    // The buffer comes from realloc in room(), so it is given back with free, not delete.
    std::free(_letters);
}

KeyList::KeyList(KeyList &&other) noexcept
    : _letters(std::exchange(other._letters, nullptr)),
      _used(std::exchange(other._used, 0)),
      _capacity(std::exchange(other._capacity, 0)),
      _starts(std::move(other._starts))
{
    other._starts.clear();
}

KeyList &KeyList::operator=(KeyList &&other) noexcept
{
    if (this != &other) {
        std::free(_letters);
        _letters = std::exchange(other._letters, nullptr);
        _used = std::exchange(other._used, 0);
        _capacity = std::exchange(other._capacity, 0);
        _starts = std::move(other._starts);
        other._starts.clear();
    }
    return *this;
}

KeyList KeyList::copy() const
{
    KeyList out;
    out._starts = _starts;
    if (_used > 0) {
        out.room(_used);
        std::copy(_letters, _letters + _used, out._letters);
        out._used = _used;
    }
    return out;
}

void KeyList::reserve(qsizetype keys, qsizetype letters)
{
    _starts.reserve(size_t(keys) * 3);
    if (letters > qsizetype(_capacity - _used))
        room(letters);
}

// Makes space for `more` letters after those in use and returns where they go, without counting
// them as used. The block may move, so a text being appended must not be a view into this same
// list.
char16_t *KeyList::room(qsizetype more)
{
    const quint64 needed = quint64(_used) + quint64(more);
    if (needed > _capacity) {
        constexpr quint64 limit = std::numeric_limits<quint32>::max();
        if (needed > limit)
            throw std::length_error("the catalogue's search texts exceed 4 G letters");
        // Grows by half plus 1024 letters, or to the need if that is larger: a full 1024 becomes
        // 2560. The sums are 64-bit because 32-bit ones could wrap near the limit.
        const quint64 grown = std::min(limit, std::max(needed, quint64(_capacity) * 3 / 2 + 1024));
        auto *letters = static_cast<char16_t *>(std::realloc(_letters, size_t(grown) * sizeof(char16_t)));
        if (!letters)
            throw std::bad_alloc();
        _letters = letters;
        _capacity = quint32(grown);
    }
    return _letters + _used;
}

void KeyList::appendText(QStringView text)
{
    // Room comes first: if it throws, no start has been recorded for a text that is not there.
    char16_t *out = room(text.size());
    _starts.push_back(_used);
    std::copy(text.utf16(), text.utf16() + text.size(), out);
    _used += quint32(text.size());
}

void KeyList::appendText(QByteArrayView utf8)
{
    // UTF-8 never takes fewer bytes than UTF-16 takes letters.
    char16_t *out = room(utf8.size());
    _starts.push_back(_used);
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    // Names and barcodes are mostly ASCII; the decoder takes the rest.
    while (p < end && quint8(*p) < 0x80)
        *out++ = char16_t(*p++);
    if (p < end) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = reinterpret_cast<char16_t *>(
            decoder.appendToBuffer(reinterpret_cast<QChar *>(out), QByteArrayView(p, end - p)));
    }
    // The count is known only after decoding: an Arabic letter takes two bytes but one place, and
    // the room left over serves the next text.
    _used = quint32(out - _letters);
}

// The order is fixed, and an empty text still records its start, so each product takes exactly
// three.
void KeyList::append(QStringView arName, QStringView enName, QStringView barcode)
{
    appendText(arName);
    appendText(enName);
    appendText(barcode);
}

void KeyList::appendUtf8(QByteArrayView arName, QByteArrayView enName, QByteArrayView barcode)
{
    appendText(arName);
    appendText(enName);
    appendText(barcode);
}

double similarity(QStringView a, QStringView b)
{
    return Query(b).similarity(a);
}

// Ranks only the given positions, which must exist in keys; the stable sort keeps equal scores in
// the order of source. Stopping gives an empty list, the same as no hits, so the caller must look
// at its own flag.
QList<qsizetype> rank(const KeyList &keys, const QList<qsizetype> &source, const QString &query,
                      const std::atomic<bool> *stop)
{
    const QString needle = query.toLower();
    const Query prepared(query);
    struct Hit
    {
        qsizetype position;
        double score;
    };
    std::vector<Hit> hits;
    hits.reserve(size_t(source.size()));
    qsizetype walked = 0;
    for (const qsizetype position : source) {
        if (stop && (++walked & 4095) == 0 && stop->load(std::memory_order_relaxed))
            return {};
        const KeyView key = keys[position];
        if (!needle.isEmpty() && !holds(key.arName, needle) && !holds(key.enName, needle)
            && !holds(key.barcode, needle))
            continue;
        // From 0 to 3. An empty query lets every position through and scores 1 for each blank
        // text, so products lacking a name or barcode come first.
        const double score =
            prepared.similarity(key.arName) + prepared.similarity(key.enName) + prepared.similarity(key.barcode);
        hits.push_back({position, score});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    QList<qsizetype> out;
    out.reserve(qsizetype(hits.size()));
    for (const Hit &h : hits)
        out.append(h.position);
    return out;
}

QList<qsizetype> rank(const KeyList &keys, const QString &query, qsizetype limit, const std::atomic<bool> *stop)
{
    Ranking ranking(query, limit);
    if (!stop) {
        ranking.advance(keys, keys.size());
        return ranking.hits();
    }
    // The flag is read only after an unfinished slice of 4096, so a search that ends in its
    // current slice returns its hits even if stop was set meanwhile.
    while (!ranking.advance(keys, 4096))
        if (stop->load(std::memory_order_relaxed))
            return {};
    return ranking.hits();
}

QList<qsizetype> barcodeHits(const KeyList &keys, QStringView typed, qsizetype limit, const std::atomic<bool> *stop)
{
    QList<qsizetype> hits;
    for (qsizetype i = 0; i < keys.size() && hits.size() < limit; ++i) {
        if (stop && (i & 4095) == 4095 && stop->load(std::memory_order_relaxed))
            return {};
        const QStringView barcode = keys[i].barcode;
        // An empty typed text is contained in any barcode, so products without one are dropped
        // here. Otherwise typed is compared as given, case included.
        if (barcode.contains(typed) && !(typed.isEmpty() && barcode.isEmpty()))
            hits.append(i);
    }
    return hits;
}

struct Ranking::State
{
    State(const QString &typed, qsizetype max) : query(typed), needle(typed.toLower()), prepared(query), limit(max) {}

    struct Hit
    {
        qsizetype position;
        double score;
    };
    const QString query;
    const QString needle;
    // Declared after `query`, since members are initialised in that order and this one keeps a
    // view of that string; the State stays at one address behind Ranking's pointer.
    const Query prepared; // reads `query`
    const qsizetype limit;
    qsizetype next = 0;
    // Best first; of equal scores the earlier position first.
    std::vector<Hit> best;
};

Ranking::Ranking(const QString &query, qsizetype limit)
    : _state(std::make_unique<State>(query, std::max<qsizetype>(0, limit)))
{
    // One place more than the limit, as a hit goes in before the worst is dropped; capped so that
    // a huge limit does not claim its memory at the start.
    _state->best.reserve(size_t(std::min<qsizetype>(_state->limit, 1024)) + 1);
}

// Destroying the State needs its full definition, hence the place after the struct.
Ranking::~Ranking() = default;

const QString &Ranking::query() const { return _state->query; }

qsizetype Ranking::ranked() const { return _state->next; }

// Walks up to `count` more positions from where the last call stopped and returns true at the end
// of keys. Positions passed are not looked at again, so between calls keys may grow at the end but
// must not be reordered.
bool Ranking::advance(const KeyList &keys, qsizetype count)
{
    State &st = *_state;
    const qsizetype end = std::min(keys.size(), st.next + std::max<qsizetype>(0, count));
    if (st.limit == 0) {
        st.next = keys.size();
        return true;
    }
    for (qsizetype position = st.next; position < end; ++position) {
        const KeyView key = keys[position];
        if (!st.needle.isEmpty() && !holds(key.arName, st.needle) && !holds(key.enName, st.needle)
            && !holds(key.barcode, st.needle))
            continue;
        const double score = st.prepared.similarity(key.arName) + st.prepared.similarity(key.enName)
                             + st.prepared.similarity(key.barcode);
        // Positions come in order: a later hit passes only a lower score.
        if (qsizetype(st.best.size()) == st.limit && score <= st.best.back().score)
            continue;
        // Finds the first hit with a lower score, so equals stay ahead. With limit 4 and scores
        // 2.0, 1.5, 1.5, 1.0, a new 1.5 goes in fourth and 1.0 is dropped.
        auto at = std::upper_bound(st.best.begin(), st.best.end(), score,
                                   [](double s, const State::Hit &h) { return s > h.score; });
        st.best.insert(at, {position, score});
        if (qsizetype(st.best.size()) > st.limit)
            st.best.pop_back();
    }
    st.next = std::max(st.next, end);
    return st.next >= keys.size();
}

QList<qsizetype> Ranking::hits() const
{
    QList<qsizetype> out;
    out.reserve(qsizetype(_state->best.size()));
    for (const State::Hit &h : _state->best)
        out.append(h.position);
    return out;
}

} // namespace ProductSearch
