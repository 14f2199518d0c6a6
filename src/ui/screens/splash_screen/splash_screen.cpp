#include "ui/screens/splash_screen/splash_screen.h"

#include <QVBoxLayout>

#include "core/cubit/auth/feedback_bridge.h"
#include "core/cubit/auth/login/login_cubit.h"
#include "core/repository/auth_repository.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/resources/app_images.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

namespace {
// AppImage widths are width units; these pictures are given in logical pixels.
double pxToWidthUnits(double px) { return px / ScreenUtil::scaleWidth(); }
double pxToHeightUnits(double px) { return px / ScreenUtil::scaleHeight(); }
} // namespace

SplashScreen::SplashScreen(QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
    _bottom = new QWidget(this);
    auto *bottom = new QVBoxLayout(_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    _partner = new AppImage(AppImageOptions{.imagePath = AppImages::mornelLogo(), .width = pxToWidthUnits(50)}, _bottom);
    bottom->addWidget(_partner, 0, Qt::AlignHCenter);
    bottom->addWidget(SizeExtensionBox::heightBox(10, _bottom));
    _product = new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/images/from_zorvi.svg"),
                                            .width = pxToWidthUnits(80),
                                            .boxFit = BoxFit::ScaleDown,
                                            .matchTextDirection = false},
                            _bottom);
    bottom->addWidget(_product, 0, Qt::AlignHCenter);

    _centre = new QWidget(this);
    auto *centre = new QVBoxLayout(_centre);
    centre->setContentsMargins(0, 0, 0, 0);
    _logo = new AppImage(AppImageOptions{.imagePath = AppImages::splashAnimated(),
                                         .width = pxToWidthUnits(280),
                                         .height = pxToHeightUnits(100),
                                         .boxFit = BoxFit::Contain},
                         _centre);
    centre->addWidget(_logo, 0, Qt::AlignHCenter);
    _slogan = new AppText(AppTextOptions{.translation = QStringLiteral("splash_slogan"),
                                         .color = AppColors::primaryColorLight(),
                                         .textAlign = Qt::AlignCenter},
                          _centre);
    centre->addWidget(_slogan, 0, Qt::AlignHCenter);

    Feedback::playSound(startSound);
    _navigate();
    build();
}

void SplashScreen::_navigate()
{
    LoginCubit::onAppStart();
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // A cashier who signed in and did not sign out goes straight home.
        const bool firstTime = AuthRepository().isFirstTime();
        pushNameReplacement(this, firstTime ? QStringLiteral("/LoginScreen") : QStringLiteral("/HomeScreen"));
    });
    _timer.start(splashMs);
}

void SplashScreen::build()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, themeOf(this).scaffoldBackgroundColor);
    setPalette(p);
    placeGroups();
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    BuildableWidget::resizeEvent(event);
    placeGroups();
}

void SplashScreen::placeGroups()
{
    _bottom->adjustSize();
    _centre->adjustSize();
    const int left = width() / 2 - Length::w(40).rounded();
    _bottom->move(left, height() - 40 - _bottom->height());
    _centre->move((width() - _centre->width()) / 2, (height() - _centre->height()) / 2);
}
