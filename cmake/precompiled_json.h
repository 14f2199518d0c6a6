// The program's JSON value (an ordered_json) with the members most units
// use, instantiated here once: the precompiled header keeps what it
// instantiates, so a unit that reads or writes JSON no longer makes the
// value's class and members again (a third of a unit's compile before).
// Outside code only, as the rest of the precompiled header.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace precompiled_json {
inline void instantiate()
{
    using Value = nlohmann::ordered_json;
    Value value = Value::parse(static_cast<const char *>(""), static_cast<const char *>(""));
    Value object = Value::object({{"k", 1}, {"key", "text"}});
    // A key written as a literal is a type of its own for each length.
    Value keys = Value::object({{"k", 1}, {"kk", 1}, {"kkk", 1}, {"kkkk", 1}, {"kkkkk", 1}, {"kkkkkk", 1}, {"kkkkkkk", 1}, {"kkkkkkkk", 1}, {"kkkkkkkkk", 1}, {"kkkkkkkkkk", 1}, {"kkkkkkkkkkk", 1}, {"kkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", 1}, {"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", 1}});
    Value array = Value::array();
    array.push_back(object);
    array.emplace_back(std::string());
    Value copy = value;
    copy = std::move(object);
    (void)(copy == value);
    (void)(copy != value);
    (void)copy.dump();
    (void)copy.dump(2);
    (void)copy.contains("k");
    (void)copy.find("k");
    (void)copy.count("k");
    (void)copy.erase("k");
    (void)copy["k"];
    (void)copy.at("k");
    (void)copy.value("k", std::string());
    (void)copy.value("k", 0.0);
    (void)copy.value("k", false);
    (void)copy.get<std::string>();
    (void)copy.get<double>();
    (void)copy.get<std::int64_t>();
    (void)copy.get<int>();
    (void)copy.get<bool>();
    for (auto &item : copy.items())
        (void)item.key();
    for (const auto &element : array)
        (void)element.is_null();
    Value fromText(std::string("x"));
    Value fromNumber(std::int64_t(1));
    Value fromDouble(1.5);
    Value fromBool(true);
    Value fromNull(nullptr);
}
} // namespace precompiled_json
