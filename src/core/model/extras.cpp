#include "core/model/extras.h"

using namespace JsonRead;

Extras Extras::fromJson(const Json &j)
{
    requireObject(j, "an option group");
    Extras e;
    e.arText = optString(j, "ar_text");
    e.enText = optString(j, "en_text");
    if (const Json *list = optArray(j, "sup_options")) {
        e.supOptions.reserve(qsizetype(list->size()));
        for (const Json &o : *list)
            e.supOptions.append(SupOptions::fromJson(o));
    }
    e.selected = optInt(j, "selected");
    e.inputType = optString(j, "input_type");
    e.options = OptionsEx::fromInputType(e.inputType);
    e.id = optString(j, "id");
    return e;
}

Json Extras::toJson() const
{
    Json j = Json::object();
    j["ar_text"] = JsonWrite::value(arText);
    j["en_text"] = JsonWrite::value(enText);
    Json list = Json::array();
    for (const SupOptions &o : supOptions)
        list.push_back(o.toJson());
    j["sup_options"] = std::move(list);
    j["selected"] = JsonWrite::value(selected);
    j["input_type"] = JsonWrite::value(inputType);
    j["id"] = JsonWrite::value(id);
    return j;
}

Extras Extras::copyWith(const std::optional<QList<SupOptions>> &newOptions) const
{
    Extras e = *this;
    e.supOptions.clear();
    for (const SupOptions &o : newOptions ? *newOptions : supOptions)
        e.supOptions.append(o.copyWith());
    return e;
}

Extras::Extras() = default;
Extras::Extras(const Extras &) = default;
Extras::Extras(Extras &&) noexcept = default;
Extras &Extras::operator=(const Extras &) = default;
Extras &Extras::operator=(Extras &&) noexcept = default;
Extras::~Extras() = default;

double optionsPriceEffect(const QList<Extras> &groups)
{
    double effect = 0;
    for (const Extras &group : groups) {
        if (group.options != Options::radio && group.options != Options::checkBox)
            continue;
        for (const SupOptions &option : group.supOptions)
            effect += option.priceEffect();
    }
    return effect;
}
