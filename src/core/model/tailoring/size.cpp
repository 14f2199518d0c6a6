/*
 * Converts a saved measurement set to and from JSON and decodes its style choices into picture
 * numbers by garment part. Reading keeps the received list and derives the choices from it in the
 * same step; writing uses only the received list. Code that changes one of the two must therefore
 * keep the other in line itself.
 */
#include "core/model/tailoring/size.h"

#include "core/model/json_fields.h"

#include <QRegularExpression>
#include <climits>
#include <cmath>

#include "core/model/tailoring/garment_parts.h"

using namespace JsonRead;

namespace {

// The pattern comes first because toLongLong alone also accepts surrounding spaces. Digits beyond
// the 64-bit range pass the pattern but fail the conversion, and also give none.
std::optional<qint64> decimalInteger(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Unlike the strict field readers, a missing key or a value of another kind gives none here, so
// one odd entry is skipped and the set still loads.
std::optional<QString> textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return toQString(*it);
}

} // namespace

std::optional<qint64> Size::serverId() const
{
    if (!id)
        return std::nullopt;
    if (id->isInteger())
        return id->toJson().get<qint64>();
    // An id that is not held as an integer counts only when it is whole: 12.0 gives 12, 12.5 gives
    // none.
    const double v = id->value();
    if (!std::isfinite(v) || v != std::floor(v))
        return std::nullopt;
    return qint64(v);
}

// For example, a selected_child with type "type_2" and id "img23" gives part 0, whose offset is
// 20, and so picture 3.
QMap<int, int> Size::readPartChoices(const Json &types)
{
    QMap<int, int> choices;
    for (const Json &entry : types) {
        if (!entry.is_object())
            continue;
        const auto child = entry.find("selected_child");
        if (child == entry.end() || !child->is_object())
            continue;
        // "type_<part number>": part numbers start at 2.
        const std::optional<QString> type = textOf(*child, "type");
        if (!type)
            continue;
        // Without an underscore lastIndexOf gives -1, so the whole text is taken as the number.
        const std::optional<qint64> partNumber = decimalInteger(type->mid(type->lastIndexOf(u'_') + 1));
        if (!partNumber)
            continue;
        // "img<picture number plus the part's offset>".
        const std::optional<QString> id = textOf(*child, "id");
        if (!id)
            continue;
        const std::optional<qint64> raw = decimalInteger(QString(*id).remove(QStringLiteral("img")));
        if (!raw)
            continue;
        const qint64 part = *partNumber - 2;
        // Both range checks precede the casts to int, which could otherwise turn a large number
        // into a different valid-looking one.
        if (part < INT_MIN || part > INT_MAX)
            continue;
        const qint64 picture = *raw - GarmentParts::offset(int(part));
        if (picture < INT_MIN || picture > INT_MAX)
            continue;
        // A later entry for the same part replaces the earlier one.
        choices.insert(int(part), int(picture));
    }
    return choices;
}

namespace {

using JsonFields::field;

constexpr auto kSizeFields = std::make_tuple(
    field<&Size::id>("id"),
    field<&Size::siteId>("site_id"),
    field<&Size::storeId>("store_id"),
    field<&Size::customerId>("customer_id"),
    field<&Size::name>("name"),
    field<&Size::sizes>("sizes", JsonFields::Omit),
    // The style choices, kept as received and read for the parts chosen.
    JsonFields::custom<Size>(
        "types",
        [](Size &s, const Json &j, const char *key) {
            // When no list is obtained, types stays null and partChoices empty, and the writer
            // below then leaves the key out.
            if (const Json *types = optArray(j, key)) {
                s.types = *types;
                s.partChoices = Size::readPartChoices(*types);
            }
        },
        [](const Size &s) { return s.types.is_array() ? s.types : JsonFields::omitted(); }),
    field<&Size::gender>("gender"),
    field<&Size::createdAt>("created_at"),
    field<&Size::updatedAt>("updated_at"));
static_assert(JsonFields::distinct(kSizeFields));

} // namespace

Size Size::fromJson(const Json &j)
{
    return JsonFields::read<Size>(j, kSizeFields, "a measurement set");
}

Json Size::toJson() const
{
    return JsonFields::write(*this, kSizeFields);
}

Size::Size() = default;
Size::Size(const Size &) = default;
Size::Size(Size &&) noexcept = default;
Size &Size::operator=(const Size &) = default;
Size &Size::operator=(Size &&) noexcept = default;
Size::~Size() = default;
