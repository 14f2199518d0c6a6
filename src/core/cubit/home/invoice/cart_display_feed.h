#pragma once

#include <QList>
#include <string>

#include "core/model/customer_pov_model.h"
#include "core/model/product.h"

class LocalStore;

// The cart as the customer display reads it: one JSON message with the
// totals, the lines and the slide images. Each line's part is kept with what
// it was written for, so a change of one line re-writes only that line.
class CartDisplayFeed
{
public:
    // The slide images are read from `store`.
    explicit CartDisplayFeed(const LocalStore &store) : _store(&store) {}

    // The message of the cart as it stands.
    CustomerPOVModel model(const QList<Product> &products, const QList<double> &counts, const Total &total) const;

    // Sends the message to the display window; with none open only notes that
    // there is none. The same text as model(...).toJson().dump().
    void send(const QList<Product> &products, const QList<double> &counts, const Total &total);

    // The lines changed: a new line at `at`, a line gone, a line whose part must be written anew.
    void insertLine(qsizetype at);
    void removeLine(qsizetype index);
    void invalidate(qsizetype index);
    void clear() { _lines = {}; }

private:
    struct LineMessage
    {
        std::string json;
        double count = 0;
        double price = 0;
        bool valid = false;
    };
    const LocalStore *_store;
    QList<LineMessage> _lines;
};
