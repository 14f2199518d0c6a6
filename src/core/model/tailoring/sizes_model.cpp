/*
 * Holds the key lists of the male and female measurements and uses them to read, list and write
 * the values. A value's position in the form-order key list is its index in the member array, so
 * reading and the lists for the form share one order. Only writing the male values follows another
 * order, which is mapped back by key.
 */
#include "core/model/tailoring/sizes_model.h"

namespace {

// The back office's own order of the male keys (not the form order).
constexpr std::array<const char *, SizesModel::maleCount> maleWriteOrder = {
    "k_size", "r_size", "e_size", "n_size", "ch_size", "d_size", "bt_size",
    "w_size", "j_size", "kle_size", "b_size", "m_size", "l_size", "bk_size"};

// The result has N entries whatever is set, so a position in it matches the same position in the
// key list.
template <std::size_t N>
QStringList formList(const std::array<std::optional<QString>, N> &values)
{
    QStringList out;
    out.reserve(qsizetype(N));
    for (const auto &v : values)
        out.append(v.value_or(QString()));
    return out;
}

// Wrapping the key in a string_view compares the characters; comparing the two pointers would not
// be reliable.
template <std::size_t N>
int indexOf(const std::array<const char *, N> &keys, const char *key)
{
    for (std::size_t i = 0; i < N; ++i)
        if (std::string_view(keys[i]) == key)
            return int(i);
    return -1;
}

} // namespace

// The order here must match maleLabelKeys entry by entry: index 7 is "kle_size" here and
// "cuff_sleeve_length" there.
const std::array<const char *, SizesModel::maleCount> &SizesModel::maleKeys()
{
    static constexpr std::array<const char *, maleCount> keys = {
        "k_size", "r_size", "e_size", "n_size", "ch_size", "d_size", "m_size",
        "kle_size", "bt_size", "w_size", "bk_size", "j_size", "b_size", "l_size"};
    return keys;
}

// These keys are case-sensitive and mix both cases, so they must keep their exact spelling.
const std::array<const char *, SizesModel::femaleCount> &SizesModel::femaleKeys()
{
    static constexpr std::array<const char *, femaleCount> keys = {
        "Back_slit", "Front_neck", "Chest", "com_gionese", "com1",
        "comLong", "middle", "Buttocks", "Tail_length_back", "Front_length"};
    return keys;
}

const std::array<const char *, SizesModel::maleCount> &SizesModel::maleLabelKeys()
{
    static constexpr std::array<const char *, maleCount> keys = {
        "shoulder_size", "neck_size", "wide_hand", "down_hand", "broad_chested",
        "wide_door", "sleeve_length", "cuff_sleeve_length", "expand_the_belly",
        "width_of_the_cup", "widen_the_head", "pocket_size", "widen_your_fist", "length"};
    return keys;
}

QStringList SizesModel::maleList() const { return formList(male); }

QStringList SizesModel::femaleList() const { return formList(female); }

SizesModel SizesModel::fromJson(const Json &j)
{
    JsonRead::requireObject(j, "the measurements");
    SizesModel m;
    for (int i = 0; i < maleCount; ++i)
        m.male[i] = JsonRead::optString(j, maleKeys()[i]);
    for (int i = 0; i < femaleCount; ++i)
        m.female[i] = JsonRead::optString(j, femaleKeys()[i]);
    return m;
}

Json SizesModel::toJson() const
{
    Json j = Json::object();
    // Each key is looked up for its form index: "bt_size" is written seventh but read from
    // male[8]. The index is used unchecked, so each key in maleWriteOrder must also be in
    // maleKeys.
    for (const char *key : maleWriteOrder)
        j[key] = JsonWrite::value(male[indexOf(maleKeys(), key)]);
    for (int i = 0; i < femaleCount; ++i)
        j[femaleKeys()[i]] = JsonWrite::value(female[i]);
    return j;
}

// An absent value and an empty text compare as different here, although the form lists show both
// as empty.
bool SizesModel::operator==(const SizesModel &) const = default;
