#pragma once

#include <QList>
#include <QString>

namespace invoice_panel {

// The search of the product and customer lists: an item is a hit when one of
// its three lower-cased fields (Arabic name, English name, barcode or phone)
// contains the lower-cased query; hits are ranked by the sum of the fields'
// Dice similarity to the query, highest first.
class ItemSearch
{
public:
    // The three searched fields of one item, lower-cased once.
    struct Fields
    {
        QString arName;
        QString enName;
        QString code;
    };

    static Fields fields(const QString &arName, const QString &enName, const QString &code);

    // Dice coefficient of adjacent character pairs, spaces removed: 1 for two
    // empty or equal texts, 0 when one is empty or (differing) one character long.
    static double dice(const QString &a, const QString &b);

    // Positions of the hits in `items`, best first, at most `limit` of them
    // (items of equal score keep their list order).
    static QList<qsizetype> rank(const QList<Fields> &items, const QString &query, qsizetype limit);
};

} // namespace invoice_panel
