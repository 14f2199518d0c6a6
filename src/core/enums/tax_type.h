#pragma once

#include <QList>
#include <QString>

// A product's or expense line's tax kind. Travels only as its tax id (position + 1).
enum class TaxType { vatIncluded, vatNotIncluded, vatExempt, nonTaxable };

namespace TaxTypeEx {
int taxId(TaxType type);
// Every kind, in the order pickers list them.
inline const QList<TaxType> &all()
{
    static const QList<TaxType> kinds{TaxType::vatIncluded, TaxType::vatNotIncluded, TaxType::vatExempt,
                                      TaxType::nonTaxable};
    return kinds;
}
// Arabic when the language is "ar", English otherwise.
QString name(TaxType type, const QString &languageCode);
} // namespace TaxTypeEx
