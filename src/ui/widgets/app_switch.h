#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch: a rounded track with a round knob, drawn in the given
// colour when on. Its click reports through clicked(); the owner decides the
// value (setChecked), so a switch always shows what is stored.
class AppSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AppSwitch(const QColor &onColor, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QColor onColor() const { return _onColor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    QColor _onColor;
};
