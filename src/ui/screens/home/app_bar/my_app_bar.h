#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class Session;
class AppBarAction;
class AppBarIcon;
class DrawerCubit;
class NetworkCubit;
class OfflineQueueCubit;
class ProductsCubit;
class AppText;
class LanguageCubit;
class ProfilePopup;
class QHBoxLayout;
class QLabel;
class UserIcon;

// The home screen's app bar: drawer button, logo (back to the sales
// screen), the four action chips, then language, theme, the upload button
// with the number of queued sales, and the user chip with its menu.
class MyAppBar : public BuildableWidget
{
    Q_OBJECT
public:
    // Shows and syncs for `session`.
    MyAppBar(Session &session, QWidget *parent);

    // Re-reads the number of sales in the offline queue.
    void refreshQueueCount();
    // The sales waiting in the offline queue; -1 when it cannot be read.
    int queueCount() const;
    AppBarIcon *syncButton() const { return _sync; }
    AppBarAction *action(int index) const;
    UserIcon *userIcon() const { return _user; }
    ProfilePopup *profileMenu() const { return _profile; }

    // What it says of the catalogue: offline, being updated, up to date.
    AppText *catalogueStatus() const { return _catalogueStatus; }

    // Uploads the offline queue and redraws the count when it ends.
    void syncInvoices();

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void addLanguageAndTheme(QHBoxLayout *row);
    void addSyncButton(QHBoxLayout *row);

    Session &_session;
    QPointer<DrawerCubit> _drawer;
    QPointer<NetworkCubit> _network;
    QPointer<OfflineQueueCubit> _queue;
    QList<AppBarAction *> _actions;
    AppBarIcon *_flag = nullptr;
    AppBarIcon *_sync = nullptr;
    AppBarIcon *_theme = nullptr;
    QWidget *_syncBox = nullptr;
    QLabel *_count = nullptr;
    UserIcon *_user = nullptr;
    ProfilePopup *_profile = nullptr;
    QPointer<ProductsCubit> _products;
    AppText *_catalogueStatus = nullptr;
    void showCatalogueStatus();
    void showQueueCount();
};
