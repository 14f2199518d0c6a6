/*
 * Describes the JSON form of an advance payment once, as a compile-time table that pairs members
 * with keys, and lets the generic reader and writer work from it. A new member therefore needs one
 * entry in the table and no change in either function.
 */
#include "core/model/advanced_payment.h"

#include "core/model/json_fields.h"

namespace {

using JsonFields::Omit;
using JsonFields::field;

constexpr auto kAdvancedPaymentFields = std::make_tuple(
    field<&AdvancedPayment::amount>("amount"),
    field<&AdvancedPayment::createdAt>("created_at"),
    field<&AdvancedPayment::name>("name"),
    field<&AdvancedPayment::arName>("ar_name"),
    field<&AdvancedPayment::enName>("en_name"),
    field<&AdvancedPayment::paymentId>("payment_id"),
    field<&AdvancedPayment::paymentBy>("payment_by", Omit),
    field<&AdvancedPayment::methodId, JsonFields::TextForm>("method_id"),
    field<&AdvancedPayment::accountId, JsonFields::TextForm>("account_id"),
    field<&AdvancedPayment::id>("id"),
    field<&AdvancedPayment::image>("image"),
    field<&AdvancedPayment::methodImage>("method_image"),
    field<&AdvancedPayment::account>("account", Omit));
// Stops the build when the entries of the table are not distinct, for instance after a copied line
// kept its old key.
static_assert(JsonFields::distinct(kAdvancedPaymentFields));

} // namespace

AdvancedPayment AdvancedPayment::fromJson(const Json &j)
{
    return JsonFields::read<AdvancedPayment>(j, kAdvancedPaymentFields, "an advance payment");
}

Json AdvancedPayment::toJson() const
{
    return JsonFields::write(*this, kAdvancedPaymentFields);
}

// Declaring the copies by hand suppresses the implicit moves, so these are spelled out too;
// without them a move would quietly copy.
AdvancedPayment::AdvancedPayment() = default;
AdvancedPayment::AdvancedPayment(const AdvancedPayment &) = default;
AdvancedPayment::AdvancedPayment(AdvancedPayment &&) noexcept = default;
AdvancedPayment &AdvancedPayment::operator=(const AdvancedPayment &) = default;
AdvancedPayment &AdvancedPayment::operator=(AdvancedPayment &&) noexcept = default;
AdvancedPayment::~AdvancedPayment() = default;
