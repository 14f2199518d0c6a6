#pragma once

#include <QList>
#include <QPointer>

#include "ui/helper/rebuild.h"

class Session;
class AppSwitch;
class AppText;
class DrawerCubit;
class SettingsItem;

// Body screen 1: the machine's own preferences. Language and theme, the
// seven stored switches (sounds, full-pay layout, card terminal, customer
// display, cash drawer, tables, donations) and the paper size; every change
// is stored the moment it is made, so there is no save button. The
// customer-display switch opens or closes the display window at once; its
// button opens one more window whatever the switch says.
class AppSettingsScreen : public BuildableWidget
{
    Q_OBJECT
public:
    // Shows the theme chosen for `session`.
    explicit AppSettingsScreen(const Session &session, QWidget *parent = nullptr);

    QList<SettingsItem *> items() const { return _items; }
    SettingsItem *item(const QString &title) const;
    AppSwitch *switchOf(const QString &title) const;

    // The privacy page on the configured web site.
    static QString privacyAddress();

protected:
    void build() override;

private:
    const Session &_session;
    void toggleCustomerDisplay();

    QPointer<DrawerCubit> _drawer;
    QList<SettingsItem *> _items;
    QList<QPair<QString, AppSwitch *>> _switches;
    AppText *_languageValue = nullptr;
    AppText *_themeValue = nullptr;
    QWidget *_openDisplay = nullptr;
    AppText *_privacy = nullptr;
    AppText *_version = nullptr;
};
