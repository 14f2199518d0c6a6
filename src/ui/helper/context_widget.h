#pragma once

#include <QWidget>

// The widget a call of the services was given as its context: the services
// carry it as a QObject and never touch it.
inline const QWidget *contextWidget(const QObject *context)
{
    return qobject_cast<const QWidget *>(context);
}
