#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <cstring>
#include <memory>
#include <optional>

#include "core/model/product_record_reader.h"
#include "core/repository/json_cache.h"

// A whole stored product list read at once with the fast record reader, for
// the test that holds it to the strict reader and the benchmark that weighs
// the two. The till itself builds each record on demand (ProductCatalogue).
namespace ProductListReader {

// The products of a padded JSON list text, or none when the fast reader gave up.
inline std::optional<QList<Product>> readPadded(const char *data, size_t length)
{
    try {
        // The whole text is validated here; the records are then read from the parsed tape.
        simdjson::dom::parser parser;
        const simdjson::dom::element doc = take(parser.parse(data, length, false));
        const simdjson::dom::array list = take(doc.get_array());
        QList<Product> products;
        products.reserve(qsizetype(list.size()));
        for (const simdjson::dom::element element : list)
            products.append(ProductRecordReader::fromObject(take(element.get_object())));
        return products;
    } catch (const NotTaken &) {
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt; // a nested record refused: the strict reader says why
    }
}

inline std::optional<QList<Product>> readFast(const QByteArray &utf8)
{
    simdjson::padded_string padded(utf8.constData(), size_t(utf8.size()));
    return readPadded(padded.data(), padded.size());
}

inline std::optional<QList<Product>> readFast(const QString &text)
{
    // Encoded straight into a padded buffer: no second copy of a 60 MB text.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype space = encoder.requiredSpace(text.size()) + qsizetype(simdjson::SIMDJSON_PADDING);
    std::unique_ptr<char[]> buffer(new char[size_t(space)]);
    char *end = encoder.appendToBuffer(buffer.get(), text);
    const size_t length = size_t(end - buffer.get());
    std::memset(end, 0, simdjson::SIMDJSON_PADDING);
    return readPadded(buffer.get(), length);
}

// The products of a JSON list text, fast where it can; a text that is not a
// list of product records throws DataFormatError (with what naming the list).
inline QList<Product> read(const QByteArray &utf8, const char *what)
{
    if (std::optional<QList<Product>> fast = readFast(utf8))
        return std::move(*fast);
    return JsonCache::parseRecords<Product>(utf8, what);
}

inline QList<Product> read(const QString &text, const char *what)
{
    if (std::optional<QList<Product>> fast = readFast(text))
        return std::move(*fast);
    return JsonCache::parseRecords<Product>(text.toUtf8(), what);
}

} // namespace ProductListReader
