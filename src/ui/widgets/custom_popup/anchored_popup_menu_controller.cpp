/*
 * Sets the flag before emitting, so directly connected slots read the new state.
 */
#include "ui/widgets/custom_popup/anchored_popup_menu_controller.h"

void AnchoredPopupMenuController::showMenu()
{
    _menuIsShowing = true;
    Q_EMIT changed();
}

void AnchoredPopupMenuController::hideMenu()
{
    _menuIsShowing = false;
    Q_EMIT changed();
}
