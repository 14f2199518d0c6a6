/*
 * Shows the signed-in user as a chip in the app bar and marks the connectivity with a dot. The
 * constructor fills the chip's row, build() renews the name's text and colour, and paintEvent adds
 * the dot after the chip's own painting. The network cubit is looked up when the chip is shown;
 * its state changes just ask for a repaint, in which dotColor reads the latest result.
 */
#include "ui/screens/home/app_bar/user_icon.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/cubit/network/network_cubit.h"
#include "core/session/session.h"
#include "core/helpers/app_name.h"
#include "ui/helper/bloc_provider.h"
#include "ui/resources/app_corners.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "ui/screens/home/app_bar/signed_in_user.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

UserIcon::UserIcon(const Session &session, QWidget *parent)
    : AppBarChip(Length::r(AppCorners::xxxl), parent), _session(session)
{
    setObjectName(QStringLiteral("userIcon"));
    const User *user = signedInUser(_session);
    const AppImageOptions picture = signedInUserPicture(_session, 16);
    _picture = new AppImage(picture, this);
    _name = new AppText(AppTextOptions{.text = user ? AppName::translate(user->arName, user->enName, _session.language) : QString(),
                                       .size = Length::sp(7)},
                        this);
    row()->addWidget(_picture);
    row()->addWidget(SizeExtensionBox::widthBox(5, this));
    row()->addWidget(_name);
    row()->addWidget(SizeExtensionBox::widthBox(20, this));
    row()->addWidget(new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/icons/arrow_down.svg"),
                                                  .width = 5,
                                                  .boxFit = BoxFit::Contain},
                                  this));
    setPadding(Length::w(5), Length::h(3));
    // Comes last because build() restyles _name, which has to exist by then.
    build();
}

QColor UserIcon::dotColor() const
{
    // No cubit, as before the first show, counts as online and gives green.
    const bool offline = _network && _network->connectivityResult() == NetworkCubit::none;
    return offline ? QColor(0xE5, 0x39, 0x35) : QColor(0x43, 0xA0, 0x47);
}

void UserIcon::showEvent(QShowEvent *event)
{
    AppBarChip::showEvent(event);
    // Connects once per cubit, however often the chip is shown. A failed lookup is tried again at
    // the next show.
    if (!_network) {
        _network = BlocProvider::of<NetworkCubit>(this);
        if (_network)
            connect(_network, &NetworkCubit::stateChanged, this, [this] { update(); });
    }
}

void UserIcon::build()
{
    // The name follows the language of the moment, as the menu's does.
    if (_name)
        _name->restyle([this](AppTextOptions &o) {
            const User *user = signedInUser(_session);
            o.text = user ? AppName::translate(user->arName, user->enName, _session.language) : QString();
            o.color = themeOf(this).appBarIconColor;
        });
    AppBarChip::build();
}

void UserIcon::paintEvent(QPaintEvent *event)
{
    AppBarChip::paintEvent(event);
    // The connectivity dot at the picture's lower end corner.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    const QRect pic = _picture->geometry();
    // At least 2 pixels, so a small scale cannot shrink the dot away: 1.5 becomes 2.
    const double radius = std::max(2.0, Length::r(2).px());
    // The centre lies one radius inside the picture's edge. For a picture from 10 to 25 and a
    // radius of 2, x is 23, or 12 in a right-to-left layout.
    const double x = layoutDirection() == Qt::RightToLeft ? pic.left() + radius : pic.right() - radius;
    painter.drawEllipse(QPointF(x, pic.bottom() - radius), radius, radius);
}
