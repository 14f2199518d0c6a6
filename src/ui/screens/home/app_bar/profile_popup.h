#pragma once

#include <QWidget>

class Session;
class AnchoredPopupMenu;
class AnchoredPopupMenuController;

// The profile menu under the user chip: the user's e-mail (a new mail, or
// copied when no mail program opens it), change password, the refused
// sales, sign out.
class ProfilePopup : public QWidget
{
    Q_OBJECT
public:
    // anchor: the user chip (taken over).
    ProfilePopup(Session &session, QWidget *anchor, QWidget *parent = nullptr);

    AnchoredPopupMenuController *controller() const { return _controller; }
    AnchoredPopupMenu *menu() const { return _menu; }

    void mailUser();
    void changePassword();
    // The sales the back office refused, to send again or drop.
    void refusedInvoices();
    void logout();

private:
    Session &_session;
    QWidget *buildContent();

    AnchoredPopupMenuController *_controller;
    AnchoredPopupMenu *_menu;
};
