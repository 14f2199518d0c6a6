#pragma once

#include <QEvent>
#include <QWidget>

// The window is drawn again, keeping every widget and its state, whenever
// the language, the theme or the window size changes: the root sends a
// RebuildEvent to each widget of its subtree, and widgets that derive from
// BuildableWidget re-read the current language, theme and scale in build().
class RebuildEvent : public QEvent
{
public:
    RebuildEvent();
    static QEvent::Type eventType();
};

// Sends a RebuildEvent to root and then to each of its descendants.
void rebuildTree(QWidget *root);

class BuildableWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    // Applies the current texts, colours and lengths. Subclasses call it at
    // the end of their constructor; the rebuild event calls it again.
    virtual void build() {}
    bool event(QEvent *event) override;
};
