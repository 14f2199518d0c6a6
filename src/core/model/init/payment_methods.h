#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

#include "core/model/init/rates.h"
#include "core/model/json_reader.h"

// A payment method the store offers at checkout. Two methods are the same
// method when their ids are equal.
struct PaymentMethods
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    PaymentMethods();
    PaymentMethods(const PaymentMethods &);
    PaymentMethods(PaymentMethods &&) noexcept;
    PaymentMethods &operator=(const PaymentMethods &);
    PaymentMethods &operator=(PaymentMethods &&) noexcept;
    ~PaymentMethods();

    std::optional<QString> name;
    std::optional<QString> text;
    std::optional<qint64> id;
    std::optional<qint64> type;
    std::optional<qint64> siteId;
    std::optional<qint64> status;
    std::optional<QList<std::optional<QString>>> countries;
    std::optional<QString> arName;
    std::optional<QString> enName;
    QList<Rates> rates;
    std::optional<qint64> pos;
    std::optional<qint64> site;
    std::optional<qint64> methodUse;

    static PaymentMethods fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const PaymentMethods &other) const { return id == other.id; }
    // Every field alike (the cache round trip is checked with it).
    bool sameFields(const PaymentMethods &other) const;
};

inline size_t qHash(const PaymentMethods &method, size_t seed = 0)
{
    return method.id ? qHash(*method.id, seed) : qHash(-1LL, seed);
}
