#pragma once

#include <QVariantAnimation>

#include "ui/helper/rebuild.h"

// The program's loading spinner: a fading cube of four squares in
// AppColors::primaryColorOne, `size` width units wide, one cycle in 2400 ms.
class AppLoading : public BuildableWidget
{
    Q_OBJECT
public:
    explicit AppLoading(double size = 30, QWidget *parent = nullptr);

    double size() const { return _size; }
    static constexpr int cycleMs = 2400;

    QSize sizeHint() const override;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double _size;
    QVariantAnimation _cycle;
};
