#pragma once

#include <QString>
#include <optional>

// The payment kinds, each tied to the fixed method id the store's payment
// methods and a sale's payment lines ("method_id") use.
enum class PaymentMethod {
    credit, cash, mada, visa, mastercard, american, stc, bank, cod, gift, check,
    benefit, balance, apple, tabby, spotii, nearpay, multipayment
};

namespace PaymentMethodsEx {
// None for 8, 11, 14, 18, negative ids and ids above 21.
std::optional<PaymentMethod> fromId(int methodId);
int id(PaymentMethod method);
QString name(PaymentMethod method);
// "assets/images/payment_methods/<name>[_<lang>].png"
QString image(PaymentMethod method, const QString &languageCode);
} // namespace PaymentMethodsEx
