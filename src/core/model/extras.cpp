/*
 * Reads, writes and copies a product's option groups, and sums what the chosen options do to a
 * unit price. The group's kind is derived from its input type on reading, and that kind later
 * decides whether its options count in the price.
 */
#include "core/model/extras.h"

#include "core/model/json_fields.h"

using namespace JsonRead;

namespace {

using JsonFields::field;

constexpr auto kExtrasFields = std::make_tuple(field<&Extras::arText>("ar_text"),
                                               field<&Extras::enText>("en_text"),
                                               field<&Extras::supOptions>("sup_options"),
                                               field<&Extras::selected>("selected"),
                                               field<&Extras::inputType>("input_type"),
                                               field<&Extras::id>("id"));
static_assert(JsonFields::distinct(kExtrasFields));

} // namespace

Extras Extras::fromJson(const Json &j)
{
    Extras e = JsonFields::read<Extras>(j, kExtrasFields, "an option group");
    // The table does not fill options, so it is set here once inputType is known. Code that
    // changes inputType later must derive it again.
    e.options = OptionsEx::fromInputType(e.inputType);
    return e;
}

Json Extras::toJson() const
{
    return JsonFields::write(*this, kExtrasFields);
}

Extras Extras::copyWith(const std::optional<QList<SupOptions>> &newOptions) const
{
    Extras e = *this;
    e.supOptions.clear();
    // Loops over this group's own list or the given one, not over the cleared copy. An empty list
    // passed in gives a group without options; nullopt keeps the current ones.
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
        // A group whose kind is unset differs from both values and is skipped too. With effects of
        // +5 in a radio group and -2 in a checkBox group, the result is 3.
        if (group.options != Options::radio && group.options != Options::checkBox)
            continue;
        for (const SupOptions &option : group.supOptions)
            effect += option.priceEffect();
    }
    return effect;
}
