#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

namespace expenses {

// Runs an action when the watched widget is clicked (a disabled field takes no clicks itself).
class ClickFilter : public QObject
{
public:
    ClickFilter(std::function<void()> action, QObject *parent) : QObject(parent), _action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            _action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _action;
};

} // namespace expenses
