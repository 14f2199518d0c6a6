#pragma once

#include <QObject>
#include <QString>

// Base of every state holder. A holder owns its data, exposes it read-only
// and announces each change by emitting the name of the new state
// ("SelectProduct", "LoginSuccess", ...). States carry no data: listeners read
// the holder's fields when a state arrives.
class Cubit : public QObject
{
    Q_OBJECT
public:
    explicit Cubit(const QString &typeName, const QString &initialState, QObject *parent = nullptr);
    ~Cubit() override;

    const QString &state() const { return _state; }
    const QString &typeName() const { return _typeName; }
    bool isClosed() const { return _closed; }

    // Ends the holder's life: the observer hears "onClose", later emits are ignored.
    void close();

Q_SIGNALS:
    void stateChanged(const QString &state);

protected:
    // Emits a new state. Like the state-holder kit the app was designed on,
    // a state name equal to the current one is still emitted: states are
    // events ("SelectProduct" twice in a row means two selections).
    void emitState(const QString &state);
    // Reports a failure to the observer without changing the state.
    void addError(const QString &error);

private:
    QString _typeName;
    QString _state;
    bool _closed = false;
};
