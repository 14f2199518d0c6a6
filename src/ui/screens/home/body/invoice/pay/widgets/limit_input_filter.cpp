#include "ui/screens/home/body/invoice/pay/widgets/limit_input_filter.h"

#include "core/pricing/money.h"

LimitInputFilter::LimitInputFilter(std::function<double()> limit, std::function<void()> refused)
    : _limit(std::move(limit)), _refused(std::move(refused))
{
}

QString LimitInputFilter::format(const QString &oldText, const QString &newText) const
{
    if (newText.trimmed().isEmpty() || !_limit)
        return newText;
    bool ok = false;
    const double value = newText.toDouble(&ok);
    if (ok && Money::greater(value, _limit())) {
        if (_refused)
            _refused();
        return oldText;
    }
    return newText;
}
