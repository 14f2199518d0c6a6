/*
 * Keeps the name, id and image rule of each payment method in one table, from which all the
 * lookups here read. Going from method to data is a direct index, while going from id to method is
 * a search.
 */
#include "core/enums/payment_method.h"

#include <array>


namespace {
struct MethodInfo
{
    const char *name;
    int id;
    // Whether the image exists per language: cash with "ar" gives "cash_ar.png", visa gives
    // "visa.png" for every language.
    bool languageSuffix;
};
// Rows follow the order of PaymentMethod, because a row's index is cast to the enum and back.
// Index and id differ: bank is at index 7 but has id 9.
const std::array<MethodInfo, 18> kMethods{{
    {"credit", 1, true},     {"cash", 2, true},      {"mada", 3, true},     {"visa", 4, false},
    {"mastercard", 5, false}, {"american", 6, false}, {"stc", 7, false},     {"bank", 9, false},
    {"cod", 10, true},       {"gift", 12, true},     {"check", 13, true},   {"benefit", 15, false},
    {"balance", 16, true},   {"apple", 17, false},   {"tabby", 19, false},  {"spotii", 20, false},
    {"nearpay", 21, false},  {"multipayment", 0, true},
}};
const MethodInfo &info(PaymentMethod m) { return kMethods[static_cast<size_t>(m)]; }
} // namespace

std::optional<PaymentMethod> PaymentMethodsEx::fromId(int methodId)
{
    // Id 0 is a valid match and gives multipayment.
    for (size_t i = 0; i < kMethods.size(); ++i)
        if (kMethods[i].id == methodId)
            return static_cast<PaymentMethod>(i);
    return std::nullopt;
}

int PaymentMethodsEx::id(PaymentMethod method) { return info(method).id; }

QString PaymentMethodsEx::name(PaymentMethod method) { return QString::fromLatin1(info(method).name); }


QString PaymentMethodsEx::image(PaymentMethod method, const QString &languageCode)
{
    QString path = QStringLiteral("assets/images/payment_methods/") + name(method);
    if (info(method).languageSuffix)
        path += QLatin1Char('_') + languageCode;
    return path + QStringLiteral(".png");
}
