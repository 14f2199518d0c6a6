#pragma once

#include <QString>

// The price-list key of the cart's current customer ("custom_price"), which
// Product::price uses when no key is passed. The cart sets it whenever it
// changes its customer (first of the loaded list, the one picked, the one of
// a resumed suspended cart) and resets it to "price" when it has none.
class CurrentPriceList
{
public:
    static QString key() { return _key; }
    static void set(const QString &key) { _key = key; }
    static void reset() { _key = defaultKey(); }
    static QString defaultKey() { return QStringLiteral("price"); }

private:
    static inline QString _key = QStringLiteral("price");
};
