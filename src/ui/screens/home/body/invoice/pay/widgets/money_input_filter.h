#pragma once

#include <QString>

#include "ui/widgets/text_input_formatter.h"

// The amount fields of the pay dialogs: digits with at most one point and
// two decimals. Any other edit (a sign, a letter, a second point) is
// refused whole and the field keeps its previous text, so an amount is
// never negative and never text.
class MoneyInputFilter : public TextInputFormatter
{
public:
    explicit MoneyInputFilter(int decimals = 2) : _decimals(decimals) {}
    QString format(const QString &oldText, const QString &newText) const override;
    bool numbersOnly() const override { return true; }
    static bool isMoneyText(const QString &text, int decimals = 2);

private:
    int _decimals;
};
