/*
 * Compares each edited figure, in hundredths, with a limit fetched on the spot, and hands back the
 * old text when it is exceeded.
 */
#include "ui/screens/home/body/invoice/pay/widgets/limit_input_filter.h"

LimitInputFilter::LimitInputFilter(std::function<Money()> limit, std::function<void()> refused)
    : _limit(std::move(limit)), _refused(std::move(refused))
{
}

LimitInputFilter::LimitInputFilter(std::function<double()> limit, std::function<void()> refused)
    // Held in hundredths, as an amount is.
    : _limit(limit ? std::function<Money()>([limit = std::move(limit)] { return Money::of(limit()); }) : nullptr),
      _refused(std::move(refused))
{
}

QString LimitInputFilter::format(const QString &oldText, const QString &newText) const
{
    if (newText.trimmed().isEmpty() || !_limit)
        return newText;
    bool ok = false;
    const double value = newText.toDouble(&ok);
    // The limit itself is accepted: at 100.00, "100" stays and "100.01" is refused. Text that is
    // not a number passes here.
    if (ok && Money::of(value) > _limit()) {
        if (_refused)
            _refused();
        return oldText;
    }
    return newText;
}
