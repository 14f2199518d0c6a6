/*
 * Writes a customer's measurement set as JSON: the size inputs under their fixed keys, then one
 * entry for each garment part. Each entry is derived from the part index and picture number, with
 * GarmentParts::offset shifting the number by part.
 */
#include "core/dto/tailoring/size_dto.h"

#include "core/model/tailoring/garment_parts.h"
#include "core/model/tailoring/sizes_model.h"

namespace {

template <std::size_t N>
void writeInputs(Json &j, const std::array<const char *, N> &keys, const QStringList &inputs)
{
    // The keys drive the loop, so a short or empty list still yields every key, and inputs past
    // the last key are ignored.
    for (std::size_t i = 0; i < N; ++i)
        j[keys[i]] = qsizetype(i) < inputs.size() ? inputs[qsizetype(i)].toStdString() : std::string();
}

} // namespace

Json Sizes::toJson() const
{
    Json j = Json::object();
    writeInputs(j, SizesModel::maleKeys(), male);
    writeInputs(j, SizesModel::femaleKeys(), female);
    return j;
}

QString SizeDTO::getImgPath(int part, int picture, bool lightTheme)
{
    return QStringLiteral("app-assets/images/tailor/%1-%2.png")
        .arg(lightTheme ? QStringLiteral("l") : QStringLiteral("d"))
        .arg(qint64(picture) + GarmentParts::offset(part));
}

Types SizeDTO::typesEntry(int part, int picture) const
{
    // The same text goes into the entry and its selected child. Part 0 gives "type_2" here but
    // "customRadioImg1" as the id, since the two count from different starts.
    const QString type = QStringLiteral("type_%1").arg(part + 2);
    Types t;
    t.id = QStringLiteral("customRadioImg%1").arg(part + 1);
    t.type = type;
    t.title = partTitles[std::size_t(part)];
    // Must use the same shifted number as getImgPath, so that id and picture path agree.
    t.selectedChild.id = QStringLiteral("img%1").arg(qint64(picture) + GarmentParts::offset(part));
    t.selectedChild.img = getImgPath(part, picture, lightTheme);
    t.selectedChild.type = type;
    return t;
}

Json SizeDTO::toJson() const
{
    Json types = Json::array();
    // A part without a choice gets an empty object, which keeps each entry's position equal to its
    // part index.
    for (int part = 0; part < int(partChoices.size()); ++part)
        types.push_back(partChoices[part] ? typesEntry(part, *partChoices[part]).toJson() : Json::object());
    Json j = Json::object();
    j["sizes"] = sizes.toJson();
    j["gender"] = male ? "1" : "2";
    j["id"] = "";
    j["types"] = std::move(types);
    j["customer_id"] = customerId;
    j["name"] = name.toStdString();
    return j;
}
