#pragma once

#include <simdjson.h>

// Thrown by take() when a value is not of the kind asked for. Each fast
// reader catches it where it gives up: the whole list (then read strictly)
// or the one record (then left out).
struct NotTaken
{
};

template <typename T>
T take(simdjson::simdjson_result<T> &&result)
{
    T value;
    if (std::move(result).get(value) != simdjson::SUCCESS)
        throw NotTaken{};
    return value;
}
