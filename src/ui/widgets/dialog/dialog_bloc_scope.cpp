/*
 * Wraps a dialog and answers cubit lookups by type from a list fixed at construction.
 */
#include "ui/widgets/dialog/dialog_bloc_scope.h"

#include <QVBoxLayout>

#include "core/cubit/cubit.h"

DialogBlocScope::DialogBlocScope(QWidget *child, const QList<Cubit *> &cubits, QWidget *parent)
    : QWidget(parent), _child(child)
{
    for (Cubit *cubit : cubits) {
        if (cubit)
            _cubits << cubit;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

Cubit *DialogBlocScope::provide(const QMetaObject &type)
{
    // An entry turns null once its cubit is destroyed. Subclasses of the requested type match too,
    // and the earliest match wins.
    for (const QPointer<Cubit> &cubit : std::as_const(_cubits)) {
        if (cubit && cubit->metaObject()->inherits(&type))
            return cubit;
    }
    return nullptr;
}
