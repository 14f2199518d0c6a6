#pragma once

#include <QColor>

// The program's named colours. Each is made once, on first use.
class AppColors
{
public:
    static QColor primaryColorOne();
    static QColor primaryColorTwo();
    static QColor primaryColorThree();
    static QColor primaryColorFour();
    static QColor primaryColorLight();
    static QColor primaryColorAccentLight();
    static QColor selectedCat();
    static QColor textColor();
    static QColor yellow();
    static QColor white();          // an off-white, not pure white
    static QColor cardLightMode();  // pure white
    static QColor grey();
    static QColor darkGrey();
    static QColor red();
    static QColor accentRed();
    static QColor borderRed();
    static QColor deepRed();
    static QColor darkRed();
    static QColor green();
    static QColor greenLight();
    static QColor accentGreen();
    static QColor borderGreen();
    static QColor deepGreen();
    static QColor darkGreen();
    static QColor deepYellow();
    static QColor darkYellow();
    static QColor lightCyan();
    static QColor shadow();         // black at 26 %
};
