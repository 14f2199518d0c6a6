#pragma once

#include <QString>
#include <functional>

#include "core/pricing/money.h"
#include "ui/widgets/text_input_formatter.h"

// Refuses an edit whose figure is above a limit read at the moment of the
// edit (the field keeps its previous text) and reports the refusal. An
// empty text is always accepted. Figures are compared to the hundredth:
// an amount against money, a rate or points against their number.
class LimitInputFilter : public TextInputFormatter
{
public:
    LimitInputFilter(std::function<Money()> limit, std::function<void()> refused = {});
    LimitInputFilter(std::function<double()> limit, std::function<void()> refused = {});
    QString format(const QString &oldText, const QString &newText) const override;
    bool numbersOnly() const override { return true; }

private:
    std::function<Money()> _limit;
    std::function<void()> _refused;
};
