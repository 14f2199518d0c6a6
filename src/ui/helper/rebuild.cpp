/*
 * Sends a custom event to a widget and its descendants, and turns it into a build() call in those
 * that support it.
 */
#include "ui/helper/rebuild.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

RebuildEvent::RebuildEvent() : QEvent(eventType()) {}

QEvent::Type RebuildEvent::eventType()
{
    // Registered once per process, so sender and receiver compare the same number.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void rebuildTree(QWidget *root)
{
    if (!root)
        return;
    // Collected first: a build() may create or delete children.
    QList<QPointer<QWidget>> widgets{root};
    for (QWidget *child : root->findChildren<QWidget *>())
        widgets.append(child);
    for (const QPointer<QWidget> &widget : widgets) {
        // Null when an earlier build() deleted this widget.
        if (!widget)
            continue;
        RebuildEvent event;
        QCoreApplication::sendEvent(widget, &event);
    }
}

bool BuildableWidget::event(QEvent *event)
{
    if (event->type() == RebuildEvent::eventType()) {
        build();
        return true;
    }
    return QWidget::event(event);
}
