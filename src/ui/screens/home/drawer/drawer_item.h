#pragma once

#include <functional>

#include "ui/helper/rebuild.h"

class AppText;
class QLabel;

// One entry of the side drawer: an icon of the program's icon font and a
// translated text. The entry of the body screen shown is filled with the
// accent colour; the sign-out entry is red.
class DrawerItem : public BuildableWidget
{
    Q_OBJECT
public:
    DrawerItem(char16_t icon, int index, const QString &textKey, bool isRed, std::function<void(int)> onTap,
               QWidget *parent = nullptr);

    int index() const { return _index; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    AppText *text() const { return _text; }
    void tap();

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    char16_t _icon;
    int _index;
    bool _isRed;
    bool _selected = false;
    std::function<void(int)> _onTap;
    QLabel *_iconLabel;
    AppText *_text;
};
