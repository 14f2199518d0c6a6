#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class AppFormField;
class DrawerCubit;
class PayDropdown;

// The body of the close-shift dialog: the counted cash and the payment
// account that receives it (every account of the start-up data but the
// last; the first is chosen when the dialog opens).
class CloseShiftBody : public BuildableWidget
{
    Q_OBJECT
public:
    // language: of the account names.
    CloseShiftBody(const QString &language, QWidget *parentContext, QWidget *parent = nullptr);

    AppFormField *cashField() const { return _cash; }
    PayDropdown *accounts() const { return _accounts; }

private:
    QPointer<DrawerCubit> _drawer;
    AppFormField *_cash;
    PayDropdown *_accounts;
};
