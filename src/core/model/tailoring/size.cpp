#include "core/model/tailoring/size.h"

#include <QRegularExpression>
#include <climits>
#include <cmath>

#include "core/model/tailoring/garment_parts.h"

using namespace JsonRead;

namespace {

std::optional<qint64> decimalInteger(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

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
    const double v = id->value();
    if (!std::isfinite(v) || v != std::floor(v))
        return std::nullopt;
    return qint64(v);
}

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
        if (part < INT_MIN || part > INT_MAX)
            continue;
        const qint64 picture = *raw - GarmentParts::offset(int(part));
        if (picture < INT_MIN || picture > INT_MAX)
            continue;
        choices.insert(int(part), int(picture));
    }
    return choices;
}

Size Size::fromJson(const Json &j)
{
    requireObject(j, "a measurement set");
    Size s;
    s.id = optJsonNumber(j, "id");
    s.siteId = optJsonNumber(j, "site_id");
    s.storeId = optJsonNumber(j, "store_id");
    s.customerId = optJsonNumber(j, "customer_id");
    s.name = optString(j, "name");
    if (const Json *sizes = optObject(j, "sizes"))
        s.sizes = SizesModel::fromJson(*sizes);
    if (const Json *types = optArray(j, "types")) {
        s.types = *types;
        s.partChoices = readPartChoices(*types);
    }
    s.gender = optJsonNumber(j, "gender");
    s.createdAt = optString(j, "created_at");
    s.updatedAt = optString(j, "updated_at");
    return s;
}

Json Size::toJson() const
{
    Json j = Json::object();
    j["id"] = JsonWrite::value(id);
    j["site_id"] = JsonWrite::value(siteId);
    j["store_id"] = JsonWrite::value(storeId);
    j["customer_id"] = JsonWrite::value(customerId);
    j["name"] = JsonWrite::value(name);
    if (sizes)
        j["sizes"] = sizes->toJson();
    if (types.is_array())
        j["types"] = types;
    j["gender"] = JsonWrite::value(gender);
    j["created_at"] = JsonWrite::value(createdAt);
    j["updated_at"] = JsonWrite::value(updatedAt);
    return j;
}

Size::Size() = default;
Size::Size(const Size &) = default;
Size::Size(Size &&) noexcept = default;
Size &Size::operator=(const Size &) = default;
Size &Size::operator=(Size &&) noexcept = default;
Size::~Size() = default;
