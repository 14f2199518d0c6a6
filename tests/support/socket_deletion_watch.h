#pragma once

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>

// Qt's hook for signal spies: exported by QtCore, declared only in its
// private headers (the layout of Qt 6's qobject_p.h).
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject *caller, int signal_or_method_index, void **argv);
    typedef void (*EndCallback)(QObject *caller, int signal_or_method_index);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callback_set);

// Counts the sockets deleted while they were still delivering one of their
// own signals. Qt's socket code goes on with the object after the signal's
// handlers return: a socket deleted there makes it work on freed memory,
// which crashes optimised builds only (the sanitizer does not see inside
// Qt). This sees it in every build. One watch at a time, on the UI thread.
class SocketDeletionWatch
{
public:
    SocketDeletionWatch()
    {
        self() = this;
        qt_register_signal_spy_callbacks(&callbacks());
    }
    ~SocketDeletionWatch()
    {
        qt_register_signal_spy_callbacks(nullptr);
        self() = nullptr;
    }
    SocketDeletionWatch(const SocketDeletionWatch &) = delete;
    SocketDeletionWatch &operator=(const SocketDeletionWatch &) = delete;

    // Sockets deleted inside their own signal so far.
    int deletedWhileEmitting() const { return _deleted; }

private:
    static SocketDeletionWatch *&self()
    {
        static SocketDeletionWatch *watch = nullptr;
        return watch;
    }
    static bool onUiThread() { return qApp && QThread::currentThread() == qApp->thread(); }
    static QSignalSpyCallbackSet &callbacks()
    {
        static QSignalSpyCallbackSet set{&begin, nullptr, &end, nullptr};
        return set;
    }
    static void begin(QObject *caller, int, void **)
    {
        SocketDeletionWatch *w = self();
        // A deleted socket that Qt still delivers a signal of is never touched.
        if (!w || !onUiThread() || w->_dead.contains(caller) || !qobject_cast<QAbstractSocket *>(caller))
            return;
        ++w->_emitting[caller];
        if (w->_watched.contains(caller))
            return;
        w->_watched.insert(caller);
        QObject::connect(caller, &QObject::destroyed, qApp, [caller] {
            SocketDeletionWatch *w = self();
            if (!w)
                return;
            if (w->_emitting.value(caller) > 0) {
                ++w->_deleted;
                w->_dead.insert(caller);
            }
            w->_emitting.remove(caller);
            w->_watched.remove(caller);
        }, Qt::DirectConnection);
    }
    static void end(QObject *caller, int)
    {
        SocketDeletionWatch *w = self();
        if (!w || !onUiThread())
            return;
        const auto it = w->_emitting.find(caller);
        if (it != w->_emitting.end() && --*it <= 0)
            w->_emitting.erase(it);
    }

    QHash<QObject *, int> _emitting;
    QSet<QObject *> _watched;
    QSet<QObject *> _dead;
    int _deleted = 0;
};
