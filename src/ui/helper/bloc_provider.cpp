/*
 * Finds a state holder by climbing the parent widgets, starting with the context itself.
 */
#include "ui/helper/bloc_provider.h"

#include "core/cubit/cubit.h"
#include "base/log.h"

Cubit *BlocProvider::lookup(const QWidget *context, const QMetaObject &type)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *scope = dynamic_cast<BlocProviderScope *>(const_cast<QWidget *>(w))) {
            // A null answer lets the search go on to outer scopes.
            if (Cubit *cubit = scope->provide(type))
                return cubit;
        }
    }
    qCWarning(lcApp) << "no provider of" << type.className() << "above this widget";
    return nullptr;
}
