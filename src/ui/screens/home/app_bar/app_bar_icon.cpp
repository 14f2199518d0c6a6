#include "ui/screens/home/app_bar/app_bar_icon.h"

#include <QHBoxLayout>

#include "ui/resources/app_theme.h"
#include "ui/widgets/app_image.h"

QString AppBarIcon::iconAsset(char16_t codePoint)
{
    return QStringLiteral("assets/icons/pos/%1.svg").arg(QString::number(codePoint, 16));
}

AppBarIcon::AppBarIcon(const QString &icon, int index, double size, std::function<void()> action, QWidget *parent)
    : AppBarChip(Length::r(5), parent), _index(index), _size(size)
{
    setOnTap(std::move(action));
    setIcon(icon);
}

void AppBarIcon::setIcon(const QString &icon)
{
    if (icon == _icon && _image)
        return;
    _icon = icon;
    build();
}

void AppBarIcon::build()
{
    // The picture is made again so that an icon takes the new theme's colour.
    const bool asset = _icon.size() > 1;
    delete _image;
    AppImageOptions options;
    options.width = asset ? 12 : _size;
    options.boxFit = BoxFit::Contain;
    options.imagePath = asset ? _icon : iconAsset(_icon.isEmpty() ? 0 : _icon.at(0).unicode());
    if (!asset)
        options.color = themeOf(this).primaryColorDark;
    _image = new AppImage(options, this);
    row()->addWidget(_image);
    // At once: a child added to a shown box would only show on a later turn
    // of the event loop, and a window drawn meanwhile has empty chips.
    _image->show();
    setPainted(!asset);
    if (asset)
        setPadding(Length(0), Length(0));
    else
        setPadding(Length::r(4), Length::r(4));
}
