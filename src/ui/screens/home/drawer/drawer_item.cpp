/*
 * Offers one clickable row that reports its index through a callback. Selection is kept as a flag:
 * changing it runs build, which colours icon and text anew, and the next paint adds or drops the
 * filled background. A click counts when the left button is released inside the row.
 */
#include "ui/screens/home/drawer/drawer_item.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/resources/app_colors.h"
#include "ui/resources/app_theme.h"
#include "ui/resources/size_extension.h"
#include "base/app_settings.h"
#include "ui/screens/home/app_bar/app_bar_icon.h"
#include "ui/widgets/app_text.h"

DrawerItem::DrawerItem(char16_t icon, int index, const QString &textKey, bool isRed, std::function<void(int)> onTap,
                       QWidget *parent)
    : BuildableWidget(parent), _icon(icon), _index(index), _isRed(isRed), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("drawerItem%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    _iconLabel = new QLabel(this);
    row->addWidget(_iconLabel);
    _text = new AppText(AppTextOptions{.translation = textKey}, this);
    row->addWidget(_text, 1);
    build();
}

// An unchanged state returns early, so the drawer can set every entry on each refresh without
// rendering the icons again.
void DrawerItem::setSelected(bool selected)
{
    if (_selected == selected)
        return;
    _selected = selected;
    build();
}

// Also usable without the mouse. An entry without a callback does nothing.
void DrawerItem::tap()
{
    if (_onTap)
        _onTap(_index);
}

void DrawerItem::build()
{
    const AppTheme &theme = themeOf(this);
    // Being selected wins over red, so a selected red entry is white on the accent fill.
    const QColor colour = _selected ? AppColors::white() : _isRed ? AppColors::red() : theme.appBarIconColor;
    // Never below 12 pixels: a scaled size of 9 becomes 12, while 18 stays 18.
    const int iconPx = std::max(12, Length::sp(15).rounded());
    QPixmap pixmap = QIcon(AppSettings::assetPath(AppBarIcon::iconAsset(_icon))).pixmap(iconPx, iconPx);
    {
        // The glyph takes the entry's colour.
        QPainter tint(&pixmap);
        // SourceIn keeps the icon's transparency and replaces only its colour. The painter lives
        // in its own block so that it has finished before the label gets the pixmap.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), colour);
    }
    _iconLabel->setPixmap(pixmap);
    _text->restyle([&](AppTextOptions &o) {
        o.color = colour;
        o.size = Length::sp(10);
    });
    setMinimumHeight(std::max(24, Length::h(20).rounded()));
    update();
}

void DrawerItem::paintEvent(QPaintEvent *)
{
    if (!_selected)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::primaryColorAccentLight());
    p.drawRoundedRect(rect(), 5, 5);
}

void DrawerItem::mousePressEvent(QMouseEvent *event)
{
    // The press is ours so the release comes back here.
    event->accept();
}

void DrawerItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Moving off the entry before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}
