#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/model/product.h"

// The catalogue search: a product is a hit when its lower-cased Arabic name,
// English name or barcode contains the lower-cased query; hits are ranked by
// the sum of the three texts' similarity to the query as typed, best first.
namespace ProductSearch {

// A product's three texts, lower-cased once when the catalogue is loaded.
struct Key
{
    QString arName;
    QString enName;
    QString barcode;

    static Key of(const Product &product);
};

// One product's three texts as a KeyList holds them.
struct KeyView
{
    QStringView arName;
    QStringView enName;
    QStringView barcode;
};

// The search texts of a whole catalogue, packed: every letter in one buffer
// and, per product, where its three texts start (12 bytes). A list of
// 100,000 products is two blocks instead of 300,000 small texts, so it
// takes a third of the memory and is read and walked sooner.
class KeyList
{
public:
    KeyList() = default;
    ~KeyList();
    KeyList(KeyList &&other) noexcept;
    KeyList &operator=(KeyList &&other) noexcept;
    KeyList(const KeyList &) = delete;
    KeyList &operator=(const KeyList &) = delete;

    qsizetype size() const { return qsizetype(_starts.size() / 3); }
    bool isEmpty() const { return _starts.empty(); }
    KeyView operator[](qsizetype i) const
    {
        const size_t k = size_t(i) * 3;
        const quint32 end = k + 3 < _starts.size() ? _starts[k + 3] : _used;
        return {view(_starts[k], _starts[k + 1]), view(_starts[k + 1], _starts[k + 2]), view(_starts[k + 2], end)};
    }
    KeyView last() const { return (*this)[size() - 1]; }
    // A copy, for a list shared with a search running on a worker.
    KeyList copy() const;

    void reserve(qsizetype keys, qsizetype letters);
    void append(QStringView arName, QStringView enName, QStringView barcode);
    void append(const Key &key) { append(key.arName, key.enName, key.barcode); }
    // Texts as UTF-8 (the store keeps them so); already lower-cased.
    void appendUtf8(QByteArrayView arName, QByteArrayView enName, QByteArrayView barcode);
    void clear() { *this = KeyList(); }

private:
    QStringView view(quint32 begin, quint32 end) const { return QStringView(_letters + begin, qsizetype(end - begin)); }
    // Room for `more` letters after the used ones.
    char16_t *room(qsizetype more);
    void appendText(QStringView text);
    void appendText(QByteArrayView utf8);

    char16_t *_letters = nullptr; // grown with realloc: a big block moves without being copied
    quint32 _used = 0;
    quint32 _capacity = 0;
    std::vector<quint32> _starts;
};

// The Sørensen–Dice coefficient over adjacent letter pairs (counted as a
// multiset), whitespace removed from both texts: two empty texts score 1,
// one empty text 0, equal texts 1, a text shorter than two letters 0.
double similarity(QStringView a, QStringView b);

// The positions of source (positions into keys) that the query hits, ranked.
// Equal scores keep source order.
// A set `stop` ends the walk early; the answer is then incomplete (and unused).
QList<qsizetype> rank(const KeyList &keys, const QList<qsizetype> &source, const QString &query,
                      const std::atomic<bool> *stop = nullptr);
// The best `limit` hits among all keys, ranked the same way.
QList<qsizetype> rank(const KeyList &keys, const QString &query, qsizetype limit,
                      const std::atomic<bool> *stop = nullptr);

// The first `limit` keys whose barcode holds `typed` (as it is), in key
// order; an empty text matches every key with a barcode.
QList<qsizetype> barcodeHits(const KeyList &keys, QStringView typed, qsizetype limit,
                             const std::atomic<bool> *stop = nullptr);

// The best `limit` hits of one query among all keys, ranked a slice of keys
// at a time (a search stopped between two slices is dropped). Once every
// key is ranked, hits() equals rank(keys, query, limit).
class Ranking
{
public:
    Ranking(const QString &query, qsizetype limit);
    ~Ranking();
    Ranking(const Ranking &) = delete;
    Ranking &operator=(const Ranking &) = delete;

    const QString &query() const;
    // Ranks up to `count` more keys; true once all of `keys` are ranked.
    bool advance(const KeyList &keys, qsizetype count);
    // Keys ranked so far (from the first).
    qsizetype ranked() const;
    // The best hits among the keys ranked so far, best first.
    QList<qsizetype> hits() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace ProductSearch
