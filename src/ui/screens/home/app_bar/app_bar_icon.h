#pragma once

#include <QString>
#include <functional>

#include "ui/screens/home/app_bar/app_bar_chip.h"

class AppImage;

// A square icon button of the app bar: an asset picture, or an icon of the
// program's icon set on a box in the theme's primary colour. The index
// chooses what a tap does; the bar hands in the action.
class AppBarIcon : public AppBarChip
{
    Q_OBJECT
public:
    // icon: an icon code point (U+E8xx) or an asset path ("assets/images/uk.svg").
    AppBarIcon(const QString &icon, int index, double size, std::function<void()> action, QWidget *parent = nullptr);

    int index() const { return _index; }
    void setIcon(const QString &icon);

    // The asset behind an icon code point of the icon set.
    static QString iconAsset(char16_t codePoint);

protected:
    void build() override;

private:
    QString _icon;
    int _index;
    double _size;
    AppImage *_image = nullptr;
};
