/*
 * Drives a holder's life: each step is told to the installed observer, if there is one, and state
 * changes then go to the signal's listeners.
 */
#include "core/cubit/cubit.h"

#include "core/cubit/bloc_observer.h"

Cubit::Cubit(const QString &typeName, const QString &initialState, QObject *parent)
    : QObject(parent), _typeName(typeName), _state(initialState)
{
    // The derived part is not built yet, so an observer can rely only on Cubit's own members here.
    if (auto *observer = BlocObserver::instance())
        observer->onCreate(*this);
}

Cubit::~Cubit()
{
    close();
}

void Cubit::close()
{
    if (_closed)
        return;
    // Set first, so the destructor's call after an explicit close() reports nothing twice.
    _closed = true;
    if (auto *observer = BlocObserver::instance())
        observer->onClose(*this);
}

void Cubit::emitState(const QString &state)
{
    if (_closed)
        return;
    const QString previous = _state;
    // Stored before anyone is told, so state() already gives the new name.
    _state = state;
    if (auto *observer = BlocObserver::instance())
        observer->onChange(*this, previous, state);
    Q_EMIT stateChanged(state);
}

void Cubit::addError(const QString &error)
{
    if (auto *observer = BlocObserver::instance())
        observer->onError(*this, error);
}
