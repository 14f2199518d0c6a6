#pragma once

#include <QString>
#include <functional>

// A wait of a test that no clock bounds: it ends when the program does what
// is awaited, and a wait in vain is ended by the test's watchdog
// (QTEST_FUNCTION_TIMEOUT, set just under ctest's time-out). A busy machine
// only makes such a wait longer, never red. So that a run ended so still
// says what it was waiting for, the waits in progress are written to stderr
// ("waiting for: ...") when the watchdog, or any other fatal error, ends it.
class Awaiting
{
public:
    explicit Awaiting(QString what);
    ~Awaiting();
    Awaiting(const Awaiting &) = delete;
    Awaiting &operator=(const Awaiting &) = delete;

    // What the screen or the program shows meanwhile (the last reason a
    // control could not be used yet), told with what is awaited.
    void tell(const QString &seen);

private:
    int _at;
};

// Waits on the event loop, with no clock, until `done` holds; `what` says
// what is awaited, for the log of a run the watchdog ends. False only when
// the test failed meanwhile, so `QVERIFY(waitUntil(...))` ends it there.
bool waitUntil(const std::function<bool()> &done, const QString &what = QStringLiteral("a condition of the test"));
