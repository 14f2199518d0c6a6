#pragma once

#include <QColor>
#include <QMargins>
#include <functional>
#include <optional>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"

class QHBoxLayout;

// A tappable rounded box on the app bar, painted in the theme's primary
// colour unless given one, around a row of widgets.
class AppBarChip : public BuildableWidget
{
    Q_OBJECT
public:
    explicit AppBarChip(Length radius, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return _row; }
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    void setPadding(Length horizontal, Length vertical);
    // false: no box is painted (a bare picture).
    void setPainted(bool painted);
    void tap();

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Length _radius;
    Length _padX = Length::w(5);
    Length _padY = Length::h(3);
    bool _painted = true;
    QHBoxLayout *_row = nullptr;
    std::function<void()> _onTap;
};
