/*
 * Builds the text shown on an option's tile and applies it, with the theme's font and colours, to
 * a whole group of tiles. styleTiles asks tileText for each label, which joins the option's name
 * to what priceText returns. No state is kept between calls, so tiles follow a new theme or
 * language only when styleTiles runs again.
 */
#include "ui/screens/home/body/invoice/pop_ups/option_label.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLocale>

#include "core/pricing/money.h"
#include "core/model/sup_options.h"
#include "core/helpers/app_name.h"
#include "ui/resources/app_text_styles.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_text.h"

QString OptionLabel::priceText(const SupOptions &option, const QWidget *context)
{
    if (!option.price)
        return {};
    if (Money::of(*option.price).isZero())
        return AppText::translate(context, QStringLiteral("Free"));
    QString text = QString::number(*option.price, 'g', QLocale::FloatingPointShortest);
    // The shortest form of 2.0 is "2", which gets ".0"; 2.5 already has its point, and 1e+20 must
    // not become "1e+20.0".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString OptionLabel::tileText(const SupOptions &option, const QString &language, const QWidget *context)
{
    const QString price = priceText(option, context);
    const QString name = AppName::translate(option.arText, option.enText, language);
    return price.isEmpty() ? name : name + QStringLiteral("  ") + price;
}

void OptionLabel::styleTiles(const QList<QAbstractButton *> &tiles, const QList<SupOptions> &options,
                             const QString &language, const QWidget *context)
{
    const QFont font = AppTextStyles::regular_12().font();
    QPalette palette = context->palette();
    palette.setColor(QPalette::WindowText, themeOf(context).primaryColorDark);
    palette.setColor(QPalette::ButtonText, themeOf(context).primaryColorDark);
    // Tiles and options pair up by position, and the shorter list ends the loop.
    for (qsizetype i = 0; i < tiles.size() && i < options.size(); ++i) {
        tiles[i]->setFont(font);
        tiles[i]->setPalette(palette);
        tiles[i]->setText(tileText(options[i], language, context));
        tiles[i]->setMinimumHeight(QFontMetrics(font).height() + 6);
    }
}
