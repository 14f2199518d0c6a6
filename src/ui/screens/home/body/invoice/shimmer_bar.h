#pragma once

#include <QTimer>

#include "ui/helper/rebuild.h"

namespace invoice_panel {

// The loading placeholder of a selector row: a rounded bar with a lighter
// band sweeping across it.
class ShimmerBar : public BuildableWidget
{
    Q_OBJECT
public:
    explicit ShimmerBar(QWidget *parent = nullptr);

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer _timer;
    double _phase = 0;
};

} // namespace invoice_panel
