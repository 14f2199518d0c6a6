#pragma once

#include <QString>
#include <mutex>

// The price-list key of the cart's current customer ("custom_price"), which
// Product::price uses when no key is passed. The cart sets it whenever it
// changes its customer (first of the loaded list, the one picked, the one of
// a resumed suspended cart) and resets it to "price" when it has none.
class CurrentPriceList
{
public:
    // Guarded: the catalogue cache is written (Product::toJson) off the UI thread.
    static QString key()
    {
        const std::lock_guard lock(_mutex);
        return _key;
    }
    static void set(const QString &key)
    {
        const std::lock_guard lock(_mutex);
        _key = key;
    }
    static void reset() { set(defaultKey()); }
    static QString defaultKey() { return QStringLiteral("price"); }

private:
    static inline QString _key = QStringLiteral("price");
    static inline std::mutex _mutex;
};
