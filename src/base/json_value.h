#pragma once

#include <nlohmann/json.hpp>

// The program's one JSON value type (keys kept in the order received), with
// its code compiled once: every unit that sees this header calls the
// instances made in json_value.cpp rather than compiling its own copy of the
// value's members and of its writer.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;

using Json = nlohmann::ordered_json;
