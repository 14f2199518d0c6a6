#pragma once

#include <QList>
#include <QString>
#include <QStringView>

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

// The Sørensen–Dice coefficient over adjacent letter pairs (counted as a
// multiset), whitespace removed from both texts: two empty texts score 1,
// one empty text 0, equal texts 1, a text shorter than two letters 0.
double similarity(QStringView a, QStringView b);

// The positions of source (positions into keys) that the query hits, ranked.
// Equal scores keep source order.
QList<qsizetype> rank(const QList<Key> &keys, const QList<qsizetype> &source, const QString &query);
// The best `limit` hits among all keys, ranked the same way.
QList<qsizetype> rank(const QList<Key> &keys, const QString &query, qsizetype limit);

} // namespace ProductSearch
