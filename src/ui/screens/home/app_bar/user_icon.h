#pragma once

#include <QPointer>

#include "ui/screens/home/app_bar/app_bar_chip.h"

class Session;
class AppImage;
class AppText;
class NetworkCubit;

// The signed-in user's chip: picture with the connectivity dot, name and
// the arrow of the profile menu it anchors.
class UserIcon : public AppBarChip
{
    Q_OBJECT
public:
    // Shows the user signed in to `session`.
    explicit UserIcon(const Session &session, QWidget *parent = nullptr);

    // Red while the last connectivity result is "none", green otherwise.
    QColor dotColor() const;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const Session &_session;
    QPointer<NetworkCubit> _network;
    AppImage *_picture = nullptr;
    AppText *_name = nullptr;
};
