#pragma once

#include <cstddef>
#include <optional>

#include "core/model/product.h"
#include "core/model/simdjson_take.h"

// Builds a stored product record fast enough that a 100,000-product store
// fetches each one on demand without the cashier noticing. The fast reader
// takes the kinds Product::fromJson takes and nothing else; anything it is
// not sure of makes it give up (NotTaken), and the strict record reader then
// decides, so results and errors are always those of Product::fromJson.
namespace ProductRecordReader {

// The product of one parsed JSON object; throws NotTaken where the fast
// reader is not sure of a value.
Product fromObject(const simdjson::dom::object &object);

// One product from its JSON object text, as Product::fromJson reads it; none
// when it cannot be read. At least SIMDJSON_PADDING readable bytes must
// follow data + length.
std::optional<Product> readOne(const char *data, size_t length);

} // namespace ProductRecordReader
