#include "ui/screens/home/body/invoice/pop_ups/option_label.h"

#include <QLocale>

#include "core/helpers/money.h"
#include "core/model/sup_options.h"
#include "core/helpers/app_name.h"
#include "ui/widgets/app_text.h"

QString OptionLabel::priceText(const SupOptions &option, const QWidget *context)
{
    if (!option.price)
        return {};
    if (Money::isZero(*option.price))
        return AppText::translate(context, QStringLiteral("Free"));
    QString text = QString::number(*option.price, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString OptionLabel::tileText(const SupOptions &option, const QWidget *context)
{
    const QString price = priceText(option, context);
    const QString name = AppName::translate(option.arText, option.enText);
    return price.isEmpty() ? name : name + QStringLiteral("  ") + price;
}
