/*
 * Turns a tax kind into its numeric id and its Arabic or English label, both worked out from the
 * enum value alone.
 */
#include "core/enums/tax_type.h"


int TaxTypeEx::taxId(TaxType type)
{
    // Relies on the declaration order: vatIncluded gives 1 and nonTaxable gives 4, so reordering
    // the enum changes the ids.
    return static_cast<int>(type) + 1;
}

QString TaxTypeEx::name(TaxType type, const QString &languageCode)
{
    const bool ar = languageCode == QLatin1String("ar");
    switch (type) {
    case TaxType::vatIncluded:
        return ar ? QStringLiteral("ضريبة القيمة المضافة شامل 15%") : QStringLiteral("Vat Included 15%");
    case TaxType::vatNotIncluded:
        return ar ? QStringLiteral("ضريبة القيمة المضافة غير شامل 15%") : QStringLiteral("Vat Not Included 15%");
    case TaxType::vatExempt:
        return ar ? QStringLiteral("معفي من الضريبة") : QStringLiteral("Tax exempt");
    case TaxType::nonTaxable:
        return ar ? QStringLiteral("غير خاضع للضريبة") : QStringLiteral("Non-taxable");
    }
    return {};
}
