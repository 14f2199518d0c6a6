#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QWindow>

namespace invoice_panel {

namespace {

qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

bool isEnter(const QKeyEvent *event)
{
    if (event->modifiers() & Qt::KeypadModifier)
        return false;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Shift and the like: a scanner presses Shift for capitals.
bool isModifierKey(const QKeyEvent *event)
{
    const int key = event->key();
    return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_AltGr
           || (key >= Qt::Key_Super_L && key <= Qt::Key_Hyper_R);
}

// A printable character from the main keys (not the keypad, not a shortcut).
QString characterOf(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    if (event->key() >= Qt::Key_Escape && event->key() < Qt::Key_Shift)
        return {}; // editing and navigation keys
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35)
        return {};
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return {};
    return text;
}

} // namespace

// A key press held back, and the window it was pressed on.
struct BarcodeScannerListener::Held
{
    QPointer<QWindow> window;
    std::unique_ptr<QKeyEvent> event;
};

BarcodeScannerListener::BarcodeScannerListener(QObject *parent) : QObject(parent)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &BarcodeScannerListener::wake);
}

BarcodeScannerListener::~BarcodeScannerListener()
{
    stop();
}

void BarcodeScannerListener::start()
{
    if (_listening || !qApp)
        return;
    qApp->installEventFilter(this);
    _listening = true;
    reset();
}

void BarcodeScannerListener::stop()
{
    if (!_listening)
        return;
    // Keys still held are dropped: the listener stops as its screen goes
    // (another body screen, sign-out), whose widgets may be half gone.
    if (qApp)
        qApp->removeEventFilter(this);
    _listening = false;
    reset();
}

void BarcodeScannerListener::setClock(std::function<qint64(const QKeyEvent *)> clock)
{
    _clock = std::move(clock);
}

void BarcodeScannerListener::setAlarm(std::function<void(qint64)> alarm)
{
    _alarm = std::move(alarm);
}

void BarcodeScannerListener::arm(qint64 ms)
{
    if (_alarm)
        _alarm(ms);
    else
        _timer.start(int(ms));
}

void BarcodeScannerListener::reset()
{
    _timer.stop();
    _gathered.clear();
    _held.clear();
    _field.clear();
    _fieldText.clear();
    _fieldCursor = 0;
}

void BarcodeScannerListener::startRun()
{
    if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        _field = field;
        _fieldText = field->text();
        _fieldCursor = field->cursorPosition();
    }
}

void BarcodeScannerListener::release()
{
    const QList<std::shared_ptr<Held>> held = std::exchange(_held, {});
    const QScopedValueRollback<bool> replaying(_replaying, true);
    for (const std::shared_ptr<Held> &key : held)
        if (key->window)
            QCoreApplication::sendEvent(key->window, key->event.get());
}

void BarcodeScannerListener::takeBack()
{
    // Given back as an edit, so that whoever follows the field's edits (a
    // pay dialog's discount, an amount) is brought back too.
    if (!_field || _field != QApplication::focusWidget())
        return;
    if (_field->text() != _fieldText) {
        _field->selectAll();
        _field->insert(_fieldText);
    }
    _field->setCursorPosition(std::min<int>(_fieldCursor, int(_fieldText.size())));
}

void BarcodeScannerListener::wake()
{
    // No key came within the wedge's gap: the run is not a scan (unless the
    // machine held back its next keys, which then take the keys back out).
    release();
}

bool BarcodeScannerListener::eventFilter(QObject *watched, QEvent *event)
{
    // Each key reaches a window once and is then handed to the focus widget:
    // looking at it on the window hears every key exactly once.
    if (!_replaying && watched->isWindowType()) {
        if (event->type() == QEvent::KeyPress)
            return handleKeyPress(static_cast<QWindow *>(watched), static_cast<QKeyEvent *>(event));
        // Held keys were typed before the press: they go first, to the
        // widget that has the focus now.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            release();
    }
    return QObject::eventFilter(watched, event);
}

bool BarcodeScannerListener::handleKeyPress(QWindow *window, const QKeyEvent *event)
{
    if (_replaying)
        return false;
    qint64 now = 0;
    if (_clock)
        now = _clock(event);
    else
        now = event->timestamp() != 0 ? qint64(event->timestamp()) : steadyMs();
    // A gap below zero (the clock changed source or wrapped) starts a new
    // run: a key heard long ago must never join the next scan.
    const qint64 gap = now - _lastKeyMs;
    const bool atWedgePace = !_gathered.isEmpty() && gap >= 0 && gap <= wedgeGapMs;

    if (isEnter(event)) {
        if (atWedgePace && _gathered.size() >= minLength) {
            const QString text = _gathered;
            _held.clear();
            takeBack();
            reset();
            Q_EMIT scanned(text);
            return true;
        }
        release();
        reset();
        return false;
    }

    const QString character = characterOf(event);
    if (character.isEmpty()) {
        // Modifiers (the scanner's Shift) change nothing. Any other key
        // (keypad, function, editing keys) is the person's: what was held
        // goes before it, and no scan goes on across it.
        if (!isModifierKey(event)) {
            release();
            reset();
        }
        return false;
    }
    if (!atWedgePace) {
        release();
        reset();
        startRun();
    }
    _gathered += character;
    _lastKeyMs = now;
    auto held = std::make_shared<Held>();
    held->window = window;
    held->event.reset(static_cast<QKeyEvent *>(event->clone()));
    _held.append(held);
    arm(wedgeGapMs);
    return true;
}

} // namespace invoice_panel
