#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QWindow;

namespace invoice_panel {

// Hears the keyboard-wedge scanner wherever the keyboard focus is, and keeps
// its keys out of the fields. A wedge sends its keys 1-30 ms apart and Enter
// right after; a person never types that fast for long, though a loaded X
// server may stamp two or three of their keys together. So the one thing
// taken for a scan is a run of at least minLength characters, each within
// wedgeGapMs of the one before, ended by an Enter within wedgeGapMs of the
// last: that run is delivered as a scan and its Enter is swallowed. Anything
// else is the person's, and every key of it reaches the focused widget, in
// order.
//
// While a run could still become a scan its characters are held back (not
// yet given to the focused widget): a scan never reaches a field, and a
// search box does not search once per key. They are handed on as soon as
// the run can no longer be a scan: no key within wedgeGapMs, a key after a
// longer gap, an Enter too late or after too short a run, any other key, a
// press of the pointer. Keypad keys, function keys and the keypad's Enter are
// not scanner input.
//
// Whatever went into a field before the scan was recognised (the machine was
// slow and let the keys through before the rest of the burst came) is taken
// out again only then: the field gets back, as an edit, the text it had
// before the run.
//
// It filters the application's events (start() installs it, stop() removes
// it) and looks at key presses as each window receives them, so it hears a
// scan over dialogs too; held keys are handed to the same window later, in
// order, before any other key or press of the pointer (stop() drops them).
class BarcodeScannerListener : public QObject
{
    Q_OBJECT
public:
    // The widest gap between a wedge's keys, and between its last key and
    // its Enter; a person's keys come 60 ms apart and more.
    static constexpr qint64 wedgeGapMs = 40;
    // Shorter runs are a person's, however fast.
    static constexpr int minLength = 4;

    explicit BarcodeScannerListener(QObject *parent = nullptr);
    ~BarcodeScannerListener() override;

    void start();
    void stop();
    bool isListening() const { return _listening; }

    // The time of a key event in milliseconds; by default the event's own
    // time stamp, or the steady clock when it has none. Tests set their own.
    void setClock(std::function<qint64(const QKeyEvent *)> clock);
    // Asks to be woken (wake()) after that many milliseconds; by default a
    // timer. Tests set their own and wake the listener when their clock has
    // moved on.
    void setAlarm(std::function<void(qint64 ms)> alarm);
    // The wait asked for is over: no key came, held keys are handed on.
    void wake();

    // What the listener does with one key press; true when it swallowed it
    // (held, or a scan's Enter). eventFilter calls it for every key press a
    // window receives.
    bool handleKeyPress(QWindow *window, const QKeyEvent *event);

Q_SIGNALS:
    void scanned(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held;
    void reset();
    void startRun();
    // Hands the held keys to their window, in order.
    void release();
    // The field the run began in gets back its text from before it.
    void takeBack();
    void arm(qint64 ms);

    std::function<qint64(const QKeyEvent *)> _clock;
    std::function<void(qint64)> _alarm;
    QTimer _timer;
    bool _listening = false;
    bool _replaying = false;

    // The run of characters, each within the wedge's gap of the one before.
    QString _gathered;
    qint64 _lastKeyMs = 0;
    QList<std::shared_ptr<Held>> _held;
    // The text field that had the focus when the run began, and its text then.
    QPointer<QLineEdit> _field;
    QString _fieldText;
    int _fieldCursor = 0;
};

} // namespace invoice_panel
