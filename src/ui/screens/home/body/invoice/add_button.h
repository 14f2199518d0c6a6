#pragma once

#include <QColor>
#include <functional>
#include <memory>
#include <optional>

#include "ui/helper/rebuild.h"

class QSvgRenderer;

namespace invoice_panel {

// The small square button of the selector rows: a rounded square with a
// white icon (default: the add icon) that runs its action on a tap.
class AddButton : public BuildableWidget
{
    Q_OBJECT
public:
    AddButton(std::function<void()> onTap, std::optional<QColor> color = std::nullopt,
              const QString &iconPath = QStringLiteral("assets/icons/add.svg"), QWidget *parent = nullptr);
    ~AddButton() override;

    const QString &iconPath() const { return _iconPath; }
    QColor color() const;
    void tap();

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onTap;
    std::optional<QColor> _color;
    QString _iconPath;
    std::unique_ptr<QSvgRenderer> _icon;
};

} // namespace invoice_panel
