/*
 * Shows the drawer button and opens the drawer of the nearest DrawerHost around it. The host is
 * looked up at each tap, so the button holds no pointer to it and does nothing when no parent is
 * one.
 */
#include "ui/screens/home/app_bar/drawer_icon.h"

#include <QHBoxLayout>

#include "ui/helper/navigator.h"
#include "ui/resources/app_theme.h"
#include "ui/widgets/app_image.h"
#include "ui/widgets/app_text.h"

DrawerIcon::DrawerIcon(QWidget *parent) : AppBarChip(Length::r(4), parent)
{
    setObjectName(QStringLiteral("drawerIcon"));
    setOnTap([this] {
        for (QWidget *w = this; w; w = w->parentWidget()) {
            if (auto *host = dynamic_cast<DrawerHost *>(w)) {
                host->openDrawer();
                return;
            }
        }
    });
    setPadding(Length::r(4), Length::r(4));
    build();
}

void DrawerIcon::build()
{
    // Made anew on each build so that the picture takes the current theme's colour.
    delete _picture;
    _picture = new AppImage(AppImageOptions{.imagePath = QStringLiteral("assets/icons/drawer.svg"),
                                            .width = 10,
                                            .boxFit = BoxFit::Contain,
                                            .color = themeOf(this).primaryColorDark,
                                            .matchTextDirection = true},
                            this);
    row()->addWidget(_picture);
    _picture->show(); // at once, as the app bar's icons
    // A picture only: its name says what it opens (tool tip and screen readers).
    setToolTip(AppText::translate(this, QStringLiteral("openMenu")));
    // Reads the tool tip just set, so both carry the same translation.
    setAccessibleName(toolTip());
    setFixedSize(Length::w(18).rounded(), Length::h(15).rounded());
    AppBarChip::build();
}
