/*
 * Stacks a small centred title over a value that can be replaced later through setValue.
 */
#include "ui/screens/home/drawer_screens/add_expenses/widgets/total_item.h"

#include <QVBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_text.h"

namespace expenses {

TotalItem::TotalItem(const QString &title, const QString &value, QWidget *parent) : BuildableWidget(parent)
{
    // The name uses the title as passed in, before translation, so it is the same in every
    // language: "total" gives "expenseTotal_total".
    setObjectName(QStringLiteral("expenseTotal_") + title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppText(
        AppTextOptions{.translation = title, .size = Length::sp(10), .textAlign = Qt::AlignCenter}, this));
    // The value goes in as plain text, while the title above is a translation key.
    _value = new AppText(AppTextOptions{.text = value,
                                        .color = AppColors::primaryColorLight(),
                                        .size = Length::sp(10),
                                        .textAlign = Qt::AlignCenter},
                         this);
    column->addWidget(_value);
    build();
}

void TotalItem::setValue(const QString &value) { _value->setText(value); }

QString TotalItem::value() const { return _value->displayedText(); }

} // namespace expenses
