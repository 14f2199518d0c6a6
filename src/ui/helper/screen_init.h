#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

// Wraps a subtree in the screen-size adapter: the subtree is built once by
// the builder; whenever this widget's size changes the adapter's factors
// follow it, the application's font (that of controls without one of their
// own) is set to the program's text size for it, and the subtree is drawn
// again (RebuildEvent).
class ScreenInit : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *parent)>;

    explicit ScreenInit(const Builder &builder, QWidget *parent = nullptr);
    QWidget *child() const { return _child; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_child = nullptr;
    QTimer _rebuild;
};
