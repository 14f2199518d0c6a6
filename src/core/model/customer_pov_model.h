#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/init/slider.h"
#include "core/model/json_reader.h"
#include "core/model/product.h"

// The customer display's totals, already formatted by the sender.
struct Total
{
    std::optional<QString> total;
    std::optional<QString> subTotal; // "sub_total"
    std::optional<QString> discount;
    std::optional<QString> count;
    std::optional<QString> tax;

    // Each key a text, or absent or null; another kind fails the message.
    static Total fromJson(const Json &json);
    // "total", "sub_total", "discount", "count", "tax" in this order, nulls included.
    Json toJson() const;
    bool operator==(const Total &) const;
};

// The one message the main window sends to the customer display: the cart's
// totals, its lines and the slide-show pictures.
struct CustomerPOVModel
{
    std::optional<Total> total;
    QList<Product> products; // the cart lines, each carrying its count
    std::optional<Slider> sliderImages;

    // "total" must be an object; "products" an array of objects, or absent
    // or null; "slider_images" is read when present and not null. Anything
    // else fails with DataFormatError.
    static CustomerPOVModel fromJson(const Json &json);
    // {"total": ..., "products": [...], "slider_images": ... or null}; a
    // model without totals writes an object of five nulls.
    Json toJson() const;

    // The message as it crosses between the windows: one JSON text. A text
    // that is not JSON fails like a record of the wrong kinds.
    static CustomerPOVModel fromJsonText(const QString &text);
    QString toJsonText() const;
};
