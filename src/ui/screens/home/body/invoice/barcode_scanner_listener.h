#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace invoice_panel {

// Hears the keyboard-wedge scanner wherever the keyboard focus is: characters
// that follow each other within keyGapMs gather into one scan, and Enter
// within the same gap delivers it. Slower typing never forms a scan, so a
// cashier typing into a field and pressing Enter is left alone. Keypad keys,
// function keys and the keypad's Enter are not scanner input.
//
// It filters the application's events (start() installs it, stop() removes
// it) and looks at key presses as each window receives them, so it hears a
// scan over dialogs too. A delivered scan's Enter is swallowed, and a text
// field that held the focus gets back the text it had before the burst:
// the barcode goes to the cart, not into the field.
class BarcodeScannerListener : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 keyGapMs = 100;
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

    // What the listener does with one key press; true when it swallowed it.
    // eventFilter calls it for every key press a window receives.
    bool handleKeyPress(const QKeyEvent *event);

Q_SIGNALS:
    void scanned(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reset();

    std::function<qint64(const QKeyEvent *)> _clock;
    bool _listening = false;
    QString _gathered;
    qint64 _lastKeyMs = 0;
    // The text field that had the focus when the burst began, and its text then.
    QPointer<QLineEdit> _field;
    QString _fieldText;
    int _fieldCursor = 0;
};

} // namespace invoice_panel
