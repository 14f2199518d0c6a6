/*
 * Lays out five round, tappable pictures in a row that opens the media links. The constructor
 * makes the marks once with stretches between them, so they spread evenly over the width; build()
 * only renews the scaled side margins.
 */
#include "ui/screens/auth/login/widgets/media.h"

#include <QHBoxLayout>

#include "core/utils/link_launcher.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_image.h"

Media::Media(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("media"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            row->addStretch(1);
        // Files count from 1 but links and object names from 0: the first mark shows social-1.png,
        // is named media0 and calls launchMedia(0), the last shows social-5.png and calls
        // launchMedia(4).
        auto *mark = new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/images/media/social-%1.png").arg(i + 1),
                                                  .width = 15,
                                                  .height = 15,
                                                  .boxFit = BoxFit::ScaleDown,
                                                  .circle = true,
                                                  .padding = QMargins(3, 3, 3, 3),
                                                  .color = AppColors::white(),
                                                  .backgroundColor = AppColors::darkYellow(),
                                                  .onTap = [i] { LinkLauncher::launchMedia(i); }},
                                  this);
        mark->setObjectName(QStringLiteral("media%1").arg(i));
        mark->setCursor(Qt::PointingHandCursor);
        row->addWidget(mark);
    }
    build();
}

void Media::build()
{
    const int side = Length::w(75).rounded();
    layout()->setContentsMargins(side, 0, side, 0);
}
