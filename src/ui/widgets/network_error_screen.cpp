#include "ui/widgets/network_error_screen.h"

#include <QVBoxLayout>

#include "ui/helper/navigator.h"
#include "ui/resources/app_colors.h"
#include "ui/helper/screen_util.h"
#include "ui/resources/size_extension.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

NetworkErrorScreen::NetworkErrorScreen(bool shownAsRoute, QWidget *parent)
    : BuildableWidget(parent), _shownAsRoute(shownAsRoute)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    _image = new AppImage(AppImageOptions{.imagePath = picture, .boxFit = BoxFit::Contain}, this);
    _image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(_image, 1);
    _message = new AppText(
        AppTextOptions{.translation = QStringLiteral("networkError"), .size = Length::sp(20), .textAlign = Qt::AlignCenter},
        this);
    layout->addWidget(_message, 0, Qt::AlignHCenter);
    layout->addWidget(SizeExtensionBox::heightBox(50, this));
    _button = new AppButton(AppColors::primaryColorLight(),
                            AppButtonOptions{.translation = QStringLiteral("tryAgain"),
                                             .fontSize = Length::sp(20),
                                             .height = Length::h(30),
                                             .onTap = [this] { tryAgain(); }},
                            this);
    layout->addWidget(_button, 0, Qt::AlignHCenter);
    build();
}

void NetworkErrorScreen::build()
{
    const int pad = Length::w(10).rounded();
    layout()->setContentsMargins(pad, pad, pad, pad);
    // The image takes the full width and whatever height the rest leaves.
    _image->setMinimumSize(0, 0);
    _image->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window's width as the screen-size adapter knows it: this page may
    // not sit in its window yet when it is built.
    _button->setFixedWidth(int(ScreenUtil::windowSize().width() / 2.5));
}

void NetworkErrorScreen::tryAgain()
{
    if (_shownAsRoute)
        pop();
    else
        popALlAndPushPage(this);
}
