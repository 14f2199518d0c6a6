#pragma once

#include <QList>
#include <QPointer>
#include <optional>

#include "ui/helper/rebuild.h"

class Session;
class AppText;
class DrawerItem;
class QFrame;
class QHBoxLayout;

// The side drawer of the home screen: the store site's identity, one entry
// per back-office function, and the version. It lies over the home screen
// (a dim backdrop over the rest; a tap there or Escape closes it), a
// quarter of the window wide at the reading-direction start. Each entry
// closes the drawer first and then acts; the entry of the body screen shown
// is highlighted. Every holder is looked up from the home context.
class MyDrawer : public BuildableWidget
{
    Q_OBJECT
public:
    // Entry indexes (the highlight follows DrawerCubit::selectedIndex).
    enum Entry {
        homePage = 0,
        printers = 6,
        appSettings = 7,
        addCustomer = 10,
        logout = 11,
        offlineInvoices = 13,
        updateProducts = 14,
        addProduct = 15,
        customerCredit = 16,
        addExpenses = 17
    };

    // Its logo follows the language of `session`.
    MyDrawer(Session &session, QWidget *homeContext, QWidget *parent);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    QList<DrawerItem *> items() const { return _items; }
    DrawerItem *item(int index) const;
    AppText *siteName() const { return _siteName; }
    QWidget *panel() const;

    // Opens an https address with the system; anything else is ignored.
    static bool launch(const std::optional<QString> &url);

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void act(int index);
    void placePanel();
    void refreshSite();
    void refreshSelection();

    Session &_session;
    QPointer<QWidget> _home;
    QFrame *_panel;
    QWidget *_logo = nullptr;
    QWidget *_siteLogo = nullptr;
    QHBoxLayout *_siteRow = nullptr;
    std::optional<QString> _shownLogo;
    AppText *_siteName;
    AppText *_version;
    QList<DrawerItem *> _items;
};
