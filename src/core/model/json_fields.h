#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/model/json_number.h"
#include "core/model/kept_amount.h"
#include "core/pricing/money.h"

// A record's JSON keys written once: a table of fields (key, member, kind,
// how an absent value is written) that one reader and one writer walk.
// The writer puts the keys out in the table's order, which is the order the
// back office and the stored files know; the reader takes each key with the
// strict readers of json_reader.h, so a repeated key gives its first value
// and a value of another kind throws DataFormatError.
//
//   constexpr auto kFields = std::make_tuple(
//       JsonFields::field<&Code::code>("code"),
//       JsonFields::field<&Code::status>("status", JsonFields::Omit));
//   Code Code::fromJson(const Json &j) { return JsonFields::read<Code>(j, kFields, "a coupon"); }
//   Json Code::toJson() const { return JsonFields::write(*this, kFields); }
//
// A record whose stored form puts some keys in another place than its reader
// takes them gives its table in parts and joins them once for each way:
//
//   constexpr auto kRead = std::tuple_cat(kOwn, kOrder, kProduct);
//   constexpr auto kWritten = std::tuple_cat(kOwn, kProduct, kOrder);
//
// Each key is still named once; only the order differs (which matters for
// the bytes written and for which of two bad keys an error names).
//
// The tables are walked at compile time: no step of either walk is looked
// up while a record is read or written.
namespace JsonFields {

// How a field behaves when its value is absent, and which ways it goes.
enum Flags : unsigned {
    WriteNull = 0,        // an absent optional is written as null (the default)
    Omit = 1u << 0,       // an absent optional is left out
    WriteZero = 1u << 1,  // an absent optional is written as its kind's zero (0, 0.0, "")
    ReadZero = 1u << 2,   // an absent key reads as its kind's zero, never as none
    NotRead = 1u << 3,    // written only (derived or local values)
    NotWritten = 1u << 4, // read only
};

// Kinds: how a value is read from its key and written back. `read` gives
// none when the key is absent or null.
struct Int
{
    static std::optional<qint64> read(const Json &j, const char *key) { return JsonRead::optInt(j, key); }
    static Json write(qint64 v) { return v; }
};
// An integer or a real, read as a double and written as a real (12 -> 12.0).
struct Number
{
    static std::optional<double> read(const Json &j, const char *key) { return JsonRead::optNumber(j, key); }
    static Json write(double v) { return v; }
};
// An amount of money: an integer or a real, read to the halala and written
// as a real (12 -> 12.0).
struct Amount
{
    static std::optional<Money> read(const Json &j, const char *key)
    {
        const auto v = JsonRead::optNumber(j, key);
        return v ? std::optional<Money>(Money::of(*v)) : std::nullopt;
    }
    static Json write(Money v) { return v.toDouble(); }
};
// A number kept in the form received.
struct KeptNumber
{
    static std::optional<JsonNumber> read(const Json &j, const char *key) { return JsonRead::optJsonNumber(j, key); }
    static Json write(const JsonNumber &v) { return v.toJson(); }
};
// An amount of money kept in the form received (see KeptAmount).
struct KeptMoney
{
    static std::optional<KeptAmount> read(const Json &j, const char *key)
    {
        const auto v = JsonRead::optJsonNumber(j, key);
        return v ? std::optional<KeptAmount>(KeptAmount::read(*v)) : std::nullopt;
    }
    static Json write(const KeptAmount &v) { return v.toJson(); }
};
struct Text
{
    static std::optional<QString> read(const Json &j, const char *key) { return JsonRead::optString(j, key); }
    static Json write(const QString &v) { return v.toStdString(); }
};
struct Bool
{
    static std::optional<bool> read(const Json &j, const char *key) { return JsonRead::optBool(j, key); }
    static Json write(bool v) { return v; }
};
// true/false, or an integer (1 is true).
struct Flag
{
    static std::optional<bool> read(const Json &j, const char *key) { return JsonRead::optFlag(j, key); }
    static Json write(bool v) { return v; }
};
// Any value, as its text (the number 2 gives "2").
struct TextForm
{
    static std::optional<QString> read(const Json &j, const char *key) { return JsonRead::optTextForm(j, key); }
    static Json write(const QString &v) { return v.toStdString(); }
};
// A number or a numeric text; another text gives none.
struct NumberOrText
{
    static std::optional<double> read(const Json &j, const char *key) { return JsonRead::numberOrText(j, key); }
    static Json write(double v) { return v; }
};
struct IntOrText
{
    static std::optional<qint64> read(const Json &j, const char *key) { return JsonRead::intOrText(j, key); }
    static Json write(qint64 v) { return v; }
};
// A number or a numeric text; anything else gives none, never an error.
struct Lenient
{
    static std::optional<double> read(const Json &j, const char *key) { return JsonRead::lenientDecimal(j, key); }
    static Json write(double v) { return v; }
};
// Whatever arrives, kept unconverted (null when absent).
struct Any
{
    static Json read(const Json &j, const char *key) { return JsonRead::anyValue(j, key); }
    static Json write(const Json &v) { return v; }
};
// A list kept as received.
struct RawList
{
    static std::optional<Json> read(const Json &j, const char *key)
    {
        const Json *list = JsonRead::optArray(j, key);
        return list ? std::optional<Json>(*list) : std::nullopt;
    }
    static Json write(const Json &v) { return v; }
};
// A nested record.
template <typename T>
struct Record
{
    static std::optional<T> read(const Json &j, const char *key)
    {
        const Json *object = JsonRead::optObject(j, key);
        return object ? std::optional<T>(T::fromJson(*object)) : std::nullopt;
    }
    static Json write(const T &v) { return v.toJson(); }
};
// A list of nested records.
template <typename T>
struct List
{
    static std::optional<QList<T>> read(const Json &j, const char *key) { return JsonRead::optList<T>(j, key); }
    static Json write(const QList<T> &list)
    {
        Json out = Json::array();
        out.get_ref<Json::array_t &>().reserve(size_t(list.size()));
        for (const T &e : list)
            out.push_back(e.toJson());
        return out;
    }
};

namespace detail {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type { using Value = T; };

template <typename M> struct ValueOf { using type = M; };
template <typename T> struct ValueOf<std::optional<T>> { using type = T; };

template <typename P> struct MemberOf;
template <typename R, typename M> struct MemberOf<M R::*> { using Record = R; using Type = M; };

// The kind a member's type has unless its field names another.
template <typename T> struct KindOf { using type = Record<T>; };
template <> struct KindOf<qint64> { using type = Int; };
template <> struct KindOf<double> { using type = Number; };
template <> struct KindOf<JsonNumber> { using type = KeptNumber; };
template <> struct KindOf<KeptAmount> { using type = KeptMoney; };
template <> struct KindOf<Money> { using type = Amount; };
template <> struct KindOf<QString> { using type = Text; };
template <> struct KindOf<bool> { using type = Bool; };
template <> struct KindOf<Json> { using type = Any; };
template <typename T> struct KindOf<QList<T>> { using type = List<T>; };

inline void put(Json::object_t &out, const char *key, Json value)
{
    // The table names each key once (see distinct), so no look-up is needed.
    out.emplace_back(key, std::move(value));
}

constexpr bool sameKey(const char *a, const char *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

} // namespace detail

// One member under one key.
template <auto P, typename Kind>
struct Member
{
    using R = typename detail::MemberOf<decltype(P)>::Record;
    using M = typename detail::MemberOf<decltype(P)>::Type;
    using Value = typename detail::ValueOf<M>::type;

    const char *key;
    unsigned flags;

    void read(R &r, const Json &j) const
    {
        if (flags & NotRead)
            return;
        auto v = Kind::read(j, key);
        if constexpr (std::is_same_v<decltype(v), M>) {
            if constexpr (detail::IsOptional<M>::value) {
                if (!v && (flags & ReadZero))
                    v = Value{};
            }
            r.*P = std::move(v);
        } else if (v) {
            r.*P = std::move(*v); // absent: the member keeps its initial value
        }
    }

    void write(const R &r, Json::object_t &out) const
    {
        if (flags & NotWritten)
            return;
        const M &v = r.*P;
        if constexpr (detail::IsOptional<M>::value) {
            if (v)
                detail::put(out, key, Kind::write(*v));
            else if (flags & WriteZero)
                detail::put(out, key, Kind::write(Value{}));
            else if (!(flags & Omit))
                detail::put(out, key, nullptr);
        } else {
            detail::put(out, key, Kind::write(v));
        }
    }
};

// A key whose reading or writing is the record's own (a value derived on
// writing, a key read from two places). Either function may be null.
template <typename R>
struct Custom
{
    const char *key;
    void (*reader)(R &, const Json &object, const char *key);
    Json (*writer)(const R &); // omitted() leaves the key out

    void read(R &r, const Json &j) const
    {
        if (reader)
            reader(r, j, key);
    }
    void write(const R &r, Json::object_t &out) const
    {
        if (!writer)
            return;
        Json v = writer(r);
        if (!v.is_discarded())
            detail::put(out, key, std::move(v));
    }
};

// What a custom writer gives for a key it leaves out.
inline Json omitted()
{
    return Json(Json::value_t::discarded);
}

// The member at P under key, read and written as its type says (a text, an
// integer, a nested record, ...) or as Kind.
template <auto P, typename Kind = void>
constexpr auto field(const char *key, unsigned flags = WriteNull)
{
    using M = typename detail::MemberOf<decltype(P)>::Type;
    using K = std::conditional_t<std::is_void_v<Kind>, typename detail::KindOf<typename detail::ValueOf<M>::type>::type, Kind>;
    return Member<P, K>{key, flags};
}

template <typename R>
constexpr Custom<R> custom(const char *key, void (*reader)(R &, const Json &, const char *), Json (*writer)(const R &))
{
    return Custom<R>{key, reader, writer};
}

// True when no key is named twice; tables assert it.
template <typename... F>
constexpr bool distinct(const std::tuple<F...> &fields)
{
    return std::apply(
        [](const auto &...f) {
            const char *keys[] = {f.key...};
            for (size_t a = 0; a < sizeof...(f); ++a)
                for (size_t b = a + 1; b < sizeof...(f); ++b)
                    if (detail::sameKey(keys[a], keys[b]))
                        return false;
            return true;
        },
        fields);
}

// Reads every field of the table into r.
template <typename R, typename... F>
void readInto(R &r, const Json &j, const std::tuple<F...> &fields)
{
    std::apply([&](const auto &...f) { (f.read(r, j), ...); }, fields);
}

// A record from its JSON, which must be an object (`what` names it in the error).
template <typename R, typename... F>
R read(const Json &j, const std::tuple<F...> &fields, const char *what)
{
    JsonRead::requireObject(j, what);
    R r;
    readInto(r, j, fields);
    return r;
}

// The record's JSON, its keys in the table's order.
template <typename R, typename... F>
Json write(const R &r, const std::tuple<F...> &fields)
{
    Json out = JsonWrite::object(sizeof...(F));
    auto &members = out.get_ref<Json::object_t &>();
    std::apply([&](const auto &...f) { (f.write(r, members), ...); }, fields);
    return out;
}

} // namespace JsonFields
