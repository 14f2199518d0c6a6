#pragma once

#include <QColor>
#include <QImage>
#include <functional>

#include "ui/helper/rebuild.h"
#include "ui/helper/screen_util.h"

namespace invoice_panel {

// One action of the pay bar: a coloured block with its translated label in
// white, fitted to the block, and an optional picture after it. A dimmed
// segment (half opacity) still acts: the action gives its own refusal.
class PaySegment : public BuildableWidget
{
    Q_OBJECT
public:
    PaySegment(const QColor &color, const QString &labelKey, std::function<void()> onTap,
               const QString &iconPath = QString(), Length size = Length::sp(8), bool bold = false,
               QWidget *parent = nullptr);

    const QString &labelKey() const { return _labelKey; }
    QString label() const;
    bool dimmed() const { return _dimmed; }
    void setDimmed(bool dimmed);
    void tap();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor _color;
    QString _labelKey;
    std::function<void()> _onTap;
    QImage _icon;
    Length _size;
    bool _bold;
    bool _dimmed = false;
};

} // namespace invoice_panel
