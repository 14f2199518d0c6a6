#include "ui/widgets/search_box.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/resources/app_colors.h"
#include "ui/helper/screen_util.h"
#include "ui/widgets/app_image.h"

SearchBox::SearchBox(QWidget *parent) : BuildableWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _image = new AppImage(AppImageOptions{.imagePath = iconPath}, this);
    layout->addWidget(_image, 0, Qt::AlignCenter);
}

void SearchBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    const double radius = Length::r(6).px();
    box.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(box, AppColors::deepYellow());
}
