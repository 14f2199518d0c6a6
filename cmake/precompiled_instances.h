// Instances of outside templates that most units use, made once here: the
// precompiled header keeps what it instantiates, so a unit no longer makes
// them again (the JSON value's class and members were a third of a unit's
// compile before). Outside code only, as the rest of the precompiled header.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>

namespace precompiled_instances {
// A key written as a literal is a type of its own for each length
// (const char[N]); keys of 1 to 31 characters.
template <std::size_t Size>
void keyOfSize()
{
    static constexpr char key[Size] = {};
    nlohmann::ordered_json object = nlohmann::ordered_json::object({{key, 1}});
}
template <std::size_t... Lengths>
void keysOfLengths(std::index_sequence<Lengths...>)
{
    (keyOfSize<Lengths + 2>(), ...);
}

inline void json()
{
    using Value = nlohmann::ordered_json;
    Value value = Value::parse(static_cast<const char *>(""), static_cast<const char *>(""));
    Value object = Value::object({{"k", 1}, {"key", "text"}});
    keysOfLengths(std::make_index_sequence<31>());
    Value array = Value::array();
    array.push_back(object);
    array.emplace_back(std::string());
    array.get_ref<Value::array_t &>().reserve(1);
    object.get_ref<Value::object_t &>().reserve(1);
    (void)object.get_ref<const Value::object_t &>();
    (void)value.get_ref<const std::string &>();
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
    (void)copy.value("k", qint64(0));
    (void)copy.get<std::string>();
    (void)copy.get<double>();
    (void)copy.get<std::int64_t>();
    (void)copy.get<qint64>();
    (void)copy.get<int>();
    (void)copy.get<bool>();
    for (auto &item : copy.items())
        (void)item.key();
    for (const auto &element : array)
        (void)element.is_null();
    Value fromText(std::string("x"));
    Value fromNumber(std::int64_t(1));
    Value fromLongLong(qint64(1));
    Value fromInt(1);
    Value fromDouble(1.5);
    Value fromBool(true);
    Value fromNull(nullptr);
    auto shared = std::make_shared<const Value>(copy);
}

inline void values()
{
    std::optional<QString> text = QString();
    std::optional<qint64> number = qint64(0);
    std::optional<double> real = 0.0;
    std::optional<int> small = 0;
    std::optional<bool> flag = false;
    std::optional<QStringList> texts = QStringList();
    text = std::nullopt;
    number = std::nullopt;
    real = std::nullopt;
    (void)(text == std::optional<QString>());
    (void)(number == std::optional<qint64>());
    (void)(real == std::optional<double>());
    (void)(flag == std::optional<bool>());
    (void)(small == std::optional<int>());
    auto context = std::make_unique<QObject>();
}
} // namespace precompiled_instances
