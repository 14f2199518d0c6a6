#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "ui/helper/bloc_provider.h"

class Cubit;

// Hands the caller's state holders again to a dialog's subtree: a dialog
// lives on a route of its own, outside the screen that provides them. The
// holders stay the caller's; the scope never closes them.
class DialogBlocScope : public QWidget, public BlocProviderScope
{
    Q_OBJECT
public:
    DialogBlocScope(QWidget *child, const QList<Cubit *> &cubits, QWidget *parent = nullptr);

    Cubit *provide(const QMetaObject &type) override;
    QWidget *child() const { return _child; }

private:
    QWidget *_child;
    QList<QPointer<Cubit>> _cubits;
};
