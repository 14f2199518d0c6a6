#pragma once

#include <QPointer>

#include "ui/screens/home/app_bar/app_bar_chip.h"

class AppImage;
class AppLoading;
class AppText;
class DrawerCubit;
class Session;

// One action chip of the app bar, chosen by its index: 0 today's invoices,
// 1 reloading the store data, 2 today's sales, 3 the shortcuts help.
class AppBarAction : public AppBarChip
{
    Q_OBJECT
public:
    AppBarAction(Session &session, int index, DrawerCubit *drawer, QWidget *parent = nullptr);

    int index() const { return _index; }
    // True while chip 1 waits for the store data (spinner shown, the chip
    // disabled).
    bool busy() const;

    static char16_t icon(int index);
    static QString textKey(int index);

protected:
    void build() override;

private:
    void act();

    Session &_session;
    int _index;
    QPointer<DrawerCubit> _drawer;
    AppImage *_icon = nullptr;
    AppLoading *_spinner = nullptr;
    AppText *_text = nullptr;
};
