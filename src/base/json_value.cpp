/*
 * Compiles here the instances that the header declares extern.
 */
#include "base/json_value.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;
