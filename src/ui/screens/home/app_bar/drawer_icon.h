#pragma once

#include "ui/screens/home/app_bar/app_bar_chip.h"

class AppImage;

// The drawer button: the drawer picture, mirrored with the reading direction.
class DrawerIcon : public AppBarChip
{
    Q_OBJECT
public:
    explicit DrawerIcon(QWidget *parent = nullptr);

protected:
    void build() override;

private:
    AppImage *_picture = nullptr;
};
