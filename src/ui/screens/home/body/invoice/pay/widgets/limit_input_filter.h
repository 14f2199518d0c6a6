#pragma once

#include <QString>
#include <functional>

#include "ui/widgets/text_input_formatter.h"

// Refuses an edit whose amount is above a limit read at the moment of the
// edit (the field keeps its previous text) and reports the refusal. An
// empty text is always accepted.
class LimitInputFilter : public TextInputFormatter
{
public:
    LimitInputFilter(std::function<double()> limit, std::function<void()> refused = {});
    QString format(const QString &oldText, const QString &newText) const override;
    bool numbersOnly() const override { return true; }

private:
    std::function<double()> _limit;
    std::function<void()> _refused;
};
