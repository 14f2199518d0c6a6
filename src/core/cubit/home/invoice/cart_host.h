#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"
#include "core/model/init/user_settings.h"
#include "core/model/product.h"

class QWidget;

// What the cart lets its parts do to it: announce a state, reach the
// cashier, use its prompts and context, read the cashier's rights and put
// lines in. The cart implements it; a part holds it instead of the cart's
// fields, and reads the rest through the cart's public face.
class CartHost
{
public:
    virtual CartFeedback *feedback() const = 0;
    virtual const CartPrompts &prompts() const = 0;
    virtual const CartContext &context() const = 0;
    virtual void announce(const QString &state) = 0;
    // Without start-up data every right is refused.
    virtual UserSettings userSettings() const = 0;
    // Whether the stock rule refuses selling what is not in stock.
    virtual bool stockRuleRefuses() const = 0;
    // True (and told) while a payment holds the cart.
    virtual bool refusedWhilePaying() = 0;
    // A line at `at`, its text fields with it; the total is not taken.
    virtual void insertLine(qsizetype at, const Product &product, double count) = 0;
    // The lines become these (the lists already in step), serving that
    // table and order; the total is not taken.
    virtual void replaceLines(const QList<Product> &products, const QList<double> &counters,
                              std::optional<qint64> tableId, std::optional<qint64> orderId) = 0;

    // Through feedback(); silent while it is unset.
    void sound(const QString &asset) const;
    void toast(const QString &key) const;
    void errorDialog(const QWidget *context, const QString &error) const;

protected:
    ~CartHost() = default;
};
