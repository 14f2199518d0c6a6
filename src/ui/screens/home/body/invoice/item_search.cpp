/*
 * Finds and orders text matches in two steps: rank() keeps the items with a field that contains
 * the query, then scores each by adding up dice() over its three fields, so a score runs from 0 to
 * 3. dice() compares the sorted character pairs that pairsOf() makes from texts without spaces.
 * Nothing is stored between calls.
 */
#include "ui/screens/home/body/invoice/item_search.h"

#include <algorithm>
#include <vector>

namespace invoice_panel {

namespace {

QString withoutSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

std::vector<quint32> pairsOf(const QString &text)
{
    std::vector<quint32> pairs;
    pairs.reserve(size_t(std::max<qsizetype>(0, text.size() - 1)));
    // Two UTF-16 units are packed into one number, so pairs sort and compare as integers. Repeats
    // stay in: aaa gives the pair aa twice.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        pairs.push_back(quint32(text.at(i).unicode()) << 16 | text.at(i + 1).unicode());
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

ItemSearch::Fields ItemSearch::fields(const QString &arName, const QString &enName, const QString &code)
{
    return Fields{arName.toLower(), enName.toLower(), code.toLower()};
}

double ItemSearch::dice(const QString &first, const QString &second)
{
    const QString a = withoutSpaces(first);
    const QString b = withoutSpaces(second);
    if (a.isEmpty() && b.isEmpty())
        return 1;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    if (a == b)
        return 1;
    if (a.size() < 2 || b.size() < 2)
        return 0;
    const std::vector<quint32> pa = pairsOf(a);
    const std::vector<quint32> pb = pairsOf(b);
    // A pair counts as often as it occurs in both.
    size_t shared = 0;
    size_t i = 0, j = 0;
    // Both lists are sorted, so one pass finds the common pairs by stepping past the smaller one.
    // The words night and nacht share only ht out of four pairs each: 2 * 1 / 8 = 0.25.
    while (i < pa.size() && j < pb.size()) {
        if (pa[i] == pb[j]) {
            ++shared;
            ++i;
            ++j;
        } else if (pa[i] < pb[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return 2.0 * double(shared) / double(pa.size() + pb.size());
}

QList<qsizetype> ItemSearch::rank(const QList<Fields> &items, const QString &query, qsizetype limit)
{
    const QString q = query.toLower();
    struct Hit
    {
        double score;
        qsizetype index;
    };
    std::vector<Hit> hits;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Fields &f = items.at(i);
        // The query is matched with its spaces, unlike in dice(). An empty query is contained in
        // every text, so all items become hits.
        if (f.arName.contains(q) || f.enName.contains(q) || f.code.contains(q))
            hits.push_back(Hit{dice(f.arName, q) + dice(f.enName, q) + dice(f.code, q), i});
    }
    const auto better = [](const Hit &x, const Hit &y) {
        // The index decides ties because std::partial_sort does not keep the order of equal
        // elements.
        return x.score > y.score || (x.score == y.score && x.index < y.index);
    };
    // A negative limit counts as 0 and gives an empty result.
    const size_t keep = std::min(hits.size(), size_t(std::max<qsizetype>(0, limit)));
    std::partial_sort(hits.begin(), hits.begin() + qsizetype(keep), hits.end(), better);
    QList<qsizetype> out;
    out.reserve(qsizetype(keep));
    for (size_t k = 0; k < keep; ++k)
        out.append(hits[k].index);
    return out;
}

} // namespace invoice_panel
