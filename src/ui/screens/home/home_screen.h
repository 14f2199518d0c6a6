#pragma once

#include <QFuture>

#include <QPointer>

#include "ui/helper/navigator.h"
#include "ui/helper/rebuild.h"

class HomeBlocProvider;
class HomeBody;
class MyDrawer;
class MyAppBar;
class QStackedWidget;
class Session;

// The cashier's working screen (route "/HomeScreen"): provides the holders
// of a sale, shows the app bar over the body screen the drawer holder
// selects (the sales layout first), and on opening runs the version check,
// opens the customer display when that switch is on and connects the
// realtime channel. While the cashier has no open shift it shows the
// open-shift dialog after every change of its holders.
class HomeScreen : public BuildableWidget, public DrawerHost
{
    Q_OBJECT
public:
    // Its holders and screens work for `session`, which outlives it.
    explicit HomeScreen(Session &session, QWidget *parent = nullptr);
    ~HomeScreen() override;

    HomeBlocProvider *holders() const { return _holders; }
    MyAppBar *appBar() const { return _appBar; }
    HomeBody *homeBody() const { return _homeBody; }
    QWidget *currentBody() const;

    static bool userHasShift(const Session &session);
    void openDrawer() override;
    // The side drawer; null until first opened.
    MyDrawer *drawer() const { return _drawer; }

protected:
    void build() override;
    void showEvent(QShowEvent *event) override;

private:
    Session &_session;
    // "Update data": start-up data, charities, payment set-up, customers and
    // receipt switches again; fails when a step failed (each tells its own).
    QFuture<void> reloadStoreData();
    // "Update products": the catalogue refreshed whole, categories, tables.
    QFuture<void> reloadCatalogue();
    void openingSteps();
    void wireDrawer();
    void showBody();
    QWidget *bodyScreen(int index);
    void askForShift();

    HomeBlocProvider *_holders = nullptr;
    MyAppBar *_appBar = nullptr;
    QStackedWidget *_bodies = nullptr;
    HomeBody *_homeBody = nullptr;
    MyDrawer *_drawer = nullptr;
    QList<QPointer<QWidget>> _screens;
    bool _shiftCheckQueued = false;
    bool _appHoldersWatched = false;
};
