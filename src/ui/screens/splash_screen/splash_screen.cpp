#include "ui/screens/splash_screen/splash_screen.h"

#include <QVBoxLayout>

#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_text.h"

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(new AppText(AppTextOptions{.text = QStringLiteral("Zorvi POS"),
                                                 .size = Length::sp(24),
                                                 .fontWeight = 700,
                                                 .textAlign = Qt::AlignCenter},
                                  this),
                      0, Qt::AlignCenter);
    layout->addWidget(new AppText(AppTextOptions{.translation = QStringLiteral("splash_slogan"),
                                                 .color = AppColors::primaryColorLight(),
                                                 .textAlign = Qt::AlignCenter},
                                  this),
                      0, Qt::AlignCenter);
    layout->addStretch(1);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { pushNameReplacement(this, QStringLiteral("/LoginScreen")); });
    _timer.start(splashMs);
}
