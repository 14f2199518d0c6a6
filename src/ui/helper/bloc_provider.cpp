#include "ui/helper/bloc_provider.h"

#include "core/cubit/cubit.h"
#include "base/log.h"

namespace {

// The first thing a provider above `context` (nearest first) answers.
template <typename Answer>
auto nearestAnswer(const QWidget *context, Answer answer) -> decltype(answer(nullptr))
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *scope = dynamic_cast<BlocProviderScope *>(const_cast<QWidget *>(w))) {
            if (auto *found = answer(scope))
                return found;
        }
    }
    return nullptr;
}

} // namespace

Cubit *BlocProvider::lookup(const QWidget *context, const QMetaObject &type)
{
    if (Cubit *cubit = nearestAnswer(context, [&type](BlocProviderScope *scope) { return scope->provide(type); }))
        return cubit;
    qCWarning(lcApp) << "no provider of" << type.className() << "above this widget";
    return nullptr;
}

Session &BlocProvider::session(const QWidget *context)
{
    if (Session *session = nearestAnswer(context, [](BlocProviderScope *scope) { return scope->session(); }))
        return *session;
    qFatal("no session above this widget");
}
