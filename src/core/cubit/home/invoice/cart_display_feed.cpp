/*
 * Builds the cart message for the customer display, either as a model or as JSON text sent to its
 * window. A send compares each kept line with the cart's current count and base-list price and
 * serializes it again only if one differs or the entry is not valid; the total and slide images
 * are written at each send. Kept lines match the cart by position, so the cart must report
 * inserted and removed lines, and invalidate one whose other fields changed.
 */
#include "core/cubit/home/invoice/cart_display_feed.h"

#include "base/log.h"
#include "core/model/json_reader.h"
#include "core/repository/local_store.h"
#include "core/utils/multi_window_service.h"

namespace {

Slider storedSlider(const LocalStore &store)
{
    const QVariant stored = store.getData(QStringLiteral("slider"));
    if (!stored.isValid())
        return Slider{};
    // Unreadable slide text costs the display its images only; the cart message still goes out.
    try {
        return Slider::fromJson(JsonRead::parseText(stored.toString(), "\"slider\""));
    } catch (const std::exception &e) {
        qCWarning(lcStore) << "stored slide images cannot be read:" << e.what();
        return Slider{};
    }
}

} // namespace

CustomerPOVModel CartDisplayFeed::model(const QList<Product> &products, const QList<double> &counts, const Total &total) const
{
    CustomerPOVModel model;
    model.total = total;
    model.products.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        model.products.append(products[i]);
        model.products.last().count = counts[i];
    }
    model.sliderImages = storedSlider(*_store);
    return model;
}

void CartDisplayFeed::send(const QList<Product> &products, const QList<double> &counts, const Total &total)
{
    if (!MultiWindowService::hasDisplayWindow()) {
        MultiWindowService::emitText({}); // notes that no display is open
        return;
    }
    // Entries added here start with valid false, so the loop below writes them; surplus ones at
    // the end are dropped.
    _lines.resize(products.size());
    std::string text = R"({"total":)" + total.toJson().dump() + R"(,"products":[)";
    for (qsizetype i = 0; i < products.size(); ++i) {
        LineMessage &line = _lines[i];
        const double price = products[i].price(PriceList::baseKey()); // the display shows the base list (or a typed price)
        // Count and price are the only fields compared, so a change of options at the same price
        // passes unnoticed unless invalidate was called.
        if (!line.valid || line.count != counts[i] || line.price != price) {
            Product copy = products[i];
            copy.count = counts[i];
            line = LineMessage{copy.toJson().dump(), counts[i], price, true};
        }
        if (i > 0)
            text += ',';
        text += line.json;
    }
    text += R"(],"slider_images":)" + storedSlider(*_store).toJson().dump() + "}";
    MultiWindowService::emitText(QString::fromStdString(text));
}

void CartDisplayFeed::insertLine(qsizetype at)
{
    // Lines past the kept ones are written afresh by the next send.
    if (at >= 0 && at <= _lines.size())
        _lines.insert(at, LineMessage{});
}

void CartDisplayFeed::removeLine(qsizetype index)
{
    if (index < _lines.size())
        _lines.removeAt(index);
}

void CartDisplayFeed::invalidate(qsizetype index)
{
    if (index < _lines.size())
        _lines[index] = LineMessage{};
}
