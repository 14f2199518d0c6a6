#pragma once

#include <QMetaObject>
#include <QWidget>

class Cubit;

// A widget that provides state holders to the widgets below it. Holders are
// looked up by type from any widget inside it (the "context").
class BlocProviderScope
{
public:
    virtual ~BlocProviderScope() = default;
    // The holder of that type (created on first use), or null when this scope
    // does not provide one.
    virtual Cubit *provide(const QMetaObject &type) = 0;
};

namespace BlocProvider {
Cubit *lookup(const QWidget *context, const QMetaObject &type);

// The nearest holder of type T above the context, or null.
template <typename T>
T *of(const QWidget *context)
{
    return static_cast<T *>(lookup(context, T::staticMetaObject));
}
} // namespace BlocProvider
