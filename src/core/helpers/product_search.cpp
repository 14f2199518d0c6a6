/*
 * Scores texts by the adjacent letter pairs they share and sorts products by that score. rank cuts
 * the query into pairs once, keeps the source positions whose key contains the lower-cased query,
 * and adds up the scores of the key's three texts. Scoring uses the query as typed while Key::of
 * lower-cases the keys, so a capital in the query can lower a score but does not decide whether
 * the product is a hit. No state is kept between calls.
 */
#include "core/helpers/product_search.h"

#include <algorithm>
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

// Letter pairs of a text without its whitespace, as (first << 16 | second).
// Small texts stay on the stack: this runs for every hit of a keystroke.
class Pairs
{
public:
    explicit Pairs(QStringView text)
    {
        char16_t previous = 0;
        bool havePrevious = false;
        for (const QChar c : text) {
            if (isBlank(c))
                continue;
            ++_letters;
            const char16_t u = c.unicode();
            // The first letter has no partner yet, so n letters give n - 1 pairs. A blank is
            // skipped without clearing previous, so "ab c" gives ab and bc.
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
    // The 49th pair moves the list to the heap: the 48 inline pairs must be copied there first,
    // since data() gives the heap alone once it holds anything.
    void push(quint32 pair)
    {
        if (_size < qsizetype(std::size(_inline)) && _heap.empty()) {
            _inline[_size++] = pair;
            return;
        }
        if (_heap.empty())
            _heap.assign(_inline, _inline + _size);
        _heap.push_back(pair);
        ++_size;
    }

    // Left uninitialised: only the first _size entries may be read, and only while _heap is empty.
    quint32 _inline[48];
    std::vector<quint32> _heap;
    qsizetype _size = 0;
    qsizetype _letters = 0;
};

// Steps over the blanks of both texts in one walk, so no stripped copy is built: "a b" equals
// "ab". Blanks are skipped before the end test, so trailing ones do not count as a difference.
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
    // The same test as for small, with the results swapped: on equal sizes small is a and large is
    // b, never the same list twice.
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
        for (qsizetype k = 0; k < small.size(); ++k) {
            const bool taken = used ? used[k] : bool(usedHeap[size_t(k)]);
            // A pair of the shorter list is matched once: "aaa" (aa, aa) and "aa" (aa) share 1
            // pair, not 2.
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

double similarity(QStringView text, const Pairs &query, QStringView queryText)
{
    const Pairs pairs(text);
    if (pairs.letters() == 0 && query.letters() == 0)
        return 1;
    if (pairs.letters() == 0 || query.letters() == 0)
        return 0;
    // Must come before the length test below, so that a single letter scores 1 against itself.
    // Comparing the letter counts first spares the walk for most unequal texts.
    if (pairs.letters() == query.letters() && equalWithoutSpace(text, queryText))
        return 1;
    if (pairs.letters() < 2 || query.letters() < 2)
        return 0;
    // "milk" has 3 pairs, "milky" has 4 and they share 3: 2 × 3 / 7, about 0.86. Both texts have
    // two letters or more here, so the divisor is at least 2.
    return 2.0 * double(shared(pairs, query)) / double(pairs.size() + query.size());
}

} // namespace

Key Key::of(const Product &product)
{
    // An absent text becomes an empty one, which contains no query but the empty one.
    return {product.arName.value_or(QString()).toLower(), product.enName.value_or(QString()).toLower(),
            product.barcode.value_or(QString()).toLower()};
}

double similarity(QStringView a, QStringView b)
{
    return similarity(a, Pairs(b), b);
}

QList<qsizetype> rank(const QList<Key> &keys, const QList<qsizetype> &source, const QString &query)
{
    const QString needle = query.toLower();
    const Pairs queryPairs(query);
    struct Hit
    {
        qsizetype position;
        double score;
    };
    std::vector<Hit> hits;
    hits.reserve(size_t(source.size()));
    for (const qsizetype position : source) {
        const Key &key = keys[position];
        // Every text contains an empty needle, so an empty query keeps the whole of source.
        if (!key.arName.contains(needle) && !key.enName.contains(needle) && !key.barcode.contains(needle))
            continue;
        const double score = similarity(key.arName, queryPairs, query) + similarity(key.enName, queryPairs, query)
            + similarity(key.barcode, queryPairs, query);
        hits.push_back({position, score});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    QList<qsizetype> out;
    out.reserve(qsizetype(hits.size()));
    for (const Hit &h : hits)
        out.append(h.position);
    return out;
}

} // namespace ProductSearch
