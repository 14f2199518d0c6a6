#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "core/model/product.h"

// Reads the stored catalogue (a JSON list of products) fast enough to have a
// 100,000-product store ready to sell in a fraction of a second on one core.
// The fast reader takes the kinds Product::fromJson takes and nothing else;
// anything it is not sure of makes it give up, and read() then falls back to
// the strict record reader, so results and errors are always those of
// Product::fromJson.
namespace ProductCacheReader {

// The products of a JSON list text, or none when the fast reader gave up.
std::optional<QList<Product>> readFast(const QByteArray &utf8);
std::optional<QList<Product>> readFast(const QString &text);

// One product from its JSON object text, as Product::fromJson reads it; none
// when it cannot be read. At least SIMDJSON_PADDING readable bytes must
// follow data + length.
std::optional<Product> readOne(const char *data, size_t length);

// The products of a JSON list text; a text that is not a list of product
// records throws DataFormatError (with what naming the list).
QList<Product> read(const QByteArray &utf8, const char *what);
QList<Product> read(const QString &text, const char *what);

} // namespace ProductCacheReader
