#pragma once

#include <QObject>

// Opens and closes an AnchoredPopupMenu. Owned by the menu's owner, which
// closes the menu through it (after one of its entries was chosen, say).
class AnchoredPopupMenuController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool menuIsShowing() const { return _menuIsShowing; }
    // Both notify every time, also when the flag does not change: a menu
    // hidden by a back navigation is shown again by the next showMenu.
    void showMenu();
    void hideMenu();

Q_SIGNALS:
    void changed();

private:
    bool _menuIsShowing = false;
};
