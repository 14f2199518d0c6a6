#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class DrawerCubit;
class PayDropdown;

// The receipt paper chooser of both settings screens ("58 mm", "80 mm",
// "A4"): shows the drawer holder's paper size and stores a choice at once.
class PaperSizeSwitch : public BuildableWidget
{
    Q_OBJECT
public:
    explicit PaperSizeSwitch(QWidget *parent = nullptr);

    PayDropdown *dropdown() const { return _dropdown; }

protected:
    void build() override;

private:
    void showCurrent();

    QPointer<DrawerCubit> _drawer;
    PayDropdown *_dropdown;
};
