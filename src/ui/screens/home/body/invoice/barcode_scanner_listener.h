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
class QWidget;
class QWindow;

namespace invoice_panel {

// Hears the keyboard-wedge scanner wherever the keyboard focus is, and keeps
// its keys out of the fields. Characters that follow each other within
// keyGapMs gather into one run; a run of at least minLength characters is a
// burst, and a burst ended by Enter is a scan. Keypad keys, function keys
// and the keypad's Enter are not scanner input.
//
// A character is held back (not given to the focused widget) until the
// listener can tell typing from a burst: a lone key is given on when no
// second key follows within typingHoldMs (keyGapMs in a field that takes
// only numbers), a short run when the gap after it has passed. A burst never
// reaches the field: a search box does not search once per key, and a money,
// count or rate field never takes a scanner's digits.
// - A burst ended by Enter, at once or within lateEnterMs of its last key,
//   is delivered as a scan and its Enter is swallowed (a late Enter never
//   presses the dialog's default button).
// - A burst with no Enter is given on to a text field (a scanner set up
//   without Enter, or very fast typing) once the gap has passed; a field
//   that takes only numbers never gets it: once lateEnterMs have passed it
//   is dropped and keptOut() is told.
// Whatever went into a field before the burst was recognised (the machine
// stalled between two keys) is taken out again: the field gets back, as an
// edit, the text it had before the burst.
//
// It filters the application's events (start() installs it, stop() removes
// it) and looks at key presses as each window receives them, so it hears a
// scan over dialogs too; held keys are handed to the same window later, in
// order, before any other key or press of the pointer (stop() drops them).
class BarcodeScannerListener : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 keyGapMs = 100;
    // A wedge sends its keys 1-30 ms apart: a lone key in a text field is
    // given on sooner than the gap, so typing shows without a lag.
    static constexpr qint64 typingHoldMs = 40;
    // An Enter this soon after a burst's last key still ends the burst.
    static constexpr qint64 lateEnterMs = 600;
    // Shorter bursts are taken for fast typing.
    static constexpr int minLength = 3;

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
    // The wait asked for is over: held keys are given on, or a burst with
    // no Enter is dropped.
    void wake();

    // What the listener does with one key press; true when it swallowed it
    // (held, or a scan's Enter). eventFilter calls it for every key press a
    // window receives.
    bool handleKeyPress(QWindow *window, const QKeyEvent *event);

    // A widget that takes only numbers (an amount, a count, a rate).
    static bool takesOnlyNumbers(const QWidget *widget);

Q_SIGNALS:
    void scanned(const QString &text);
    // A burst without Enter was kept out of a field that takes only numbers.
    void keptOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held;
    void reset();
    void startRun();
    // Hands the held keys to their window, in order.
    void release();
    void dropHeld();
    // The field the burst began in gets back its text from before it.
    void takeBack();
    // The run is over without Enter (a key after the gap, or the wait after a burst).
    void endWithoutEnter();
    void arm(qint64 ms);

    std::function<qint64(const QKeyEvent *)> _clock;
    std::function<void(qint64)> _alarm;
    QTimer _timer;
    bool _listening = false;
    bool _replaying = false;

    // The run of characters.
    QString _gathered;
    qint64 _lastKeyMs = 0;
    QList<std::shared_ptr<Held>> _held;
    bool _numbersOnly = false; // the focus, when the run began, takes only numbers
    bool _awaitingEnter = false; // a burst whose gap has passed, in a numbers-only field
    bool _settled = false; // the run was judged without Enter: held keys given on or dropped
    // The text field that had the focus when the run began, and its text then.
    QPointer<QLineEdit> _field;
    QString _fieldText;
    int _fieldCursor = 0;
};

} // namespace invoice_panel
