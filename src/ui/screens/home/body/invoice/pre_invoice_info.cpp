/*
 * Lays out a translated label and a bold accent-coloured value in one row, both created in the
 * constructor.
 */
#include "ui/screens/home/body/invoice/pre_invoice_info.h"

#include <QHBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/widgets/app_text.h"

namespace invoice_panel {

using namespace size_literals;

PreInvoiceInfo::PreInvoiceInfo(const QString &labelKey, const QString &value, QWidget *parent)
    : BuildableWidget(parent)
{
    // The key doubles as the object name, so one summary row can be told from another.
    setObjectName(labelKey);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, (2_h).rounded(), 0, (2_h).rounded());
    _label = new AppText(AppTextOptions{.translation = labelKey, .size = 16_sp}, this);
    _value = new AppText(AppTextOptions{.text = value, .color = AppColors::primaryColorAccentLight(), .size = 18_sp,
                                        .fontWeight = 700, .textAlign = Qt::AlignTrailing},
                         this);
    // The label takes all the spare width, which pushes the value to the end at its natural size.
    row->addWidget(_label, 1);
    row->addWidget(_value, 0);
}

} // namespace invoice_panel
