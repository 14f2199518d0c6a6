#pragma once

#include <QPointer>
#include <QStringList>

#include "ui/helper/rebuild.h"

class AppButton;
class AppSwitch;
class DrawerCubit;

// One receipt switch of the invoice settings screen: the translated label
// at the start and a switch at the end showing the drawer holder's flag at
// `index`. A tap on either flips the flag in memory (stored on save).
class InvoiceSettingsItem : public BuildableWidget
{
    Q_OBJECT
public:
    // The label keys by switch position, as stored under "invoice_settings".
    static const QStringList &labels();

    InvoiceSettingsItem(int index, DrawerCubit *drawer, QWidget *parent = nullptr);

    int index() const { return _index; }
    AppSwitch *toggle() const { return _switch; }
    void tap();

protected:
    void build() override;

private:
    int _index;
    QPointer<DrawerCubit> _drawer;
    AppButton *_button;
    AppSwitch *_switch;
};
