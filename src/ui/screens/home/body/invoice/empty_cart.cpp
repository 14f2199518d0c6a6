/*
 * Stacks a picture and a translated line of text in one column, built once in the constructor and
 * not changed here afterwards.
 */
#include "ui/screens/home/body/invoice/empty_cart.h"

#include <QVBoxLayout>

#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

namespace invoice_panel {

using namespace size_literals;

EmptyCart::EmptyCart(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("emptyCart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // This stretch and the one after the text share the spare height equally, which keeps the pair
    // in the middle however tall the panel is; with only one of them it would sit at an edge.
    column->addStretch();
    _image = new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/images/empty_cart.png"), .width = 65,
                                          .height = 45, .boxFit = BoxFit::ScaleDown},
                          this);
    column->addWidget(_image, 0, Qt::AlignHCenter);
    _text = new AppText(AppTextOptions{.translation = QStringLiteral("thereAreNoSelectedProducts"), .size = 10_sp,
                                       .textAlign = Qt::AlignHCenter, .mainAxisAlignment = Qt::AlignCenter},
                        this);
    column->addWidget(_text);
    column->addStretch();
}

} // namespace invoice_panel
