#include "ui/screens/home/body/invoice/barcode_scanner_listener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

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

BarcodeScannerListener::BarcodeScannerListener(QObject *parent) : QObject(parent) {}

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
    if (qApp)
        qApp->removeEventFilter(this);
    _listening = false;
    reset();
}

void BarcodeScannerListener::setClock(std::function<qint64(const QKeyEvent *)> clock)
{
    _clock = std::move(clock);
}

void BarcodeScannerListener::reset()
{
    _gathered.clear();
    _field.clear();
    _fieldText.clear();
    _fieldCursor = 0;
}

bool BarcodeScannerListener::eventFilter(QObject *watched, QEvent *event)
{
    // Each key reaches a window once and is then handed to the focus widget:
    // looking at it on the window hears every key exactly once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        return handleKeyPress(static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool BarcodeScannerListener::handleKeyPress(const QKeyEvent *event)
{
    qint64 now = 0;
    if (_clock)
        now = _clock(event);
    else
        now = event->timestamp() != 0 ? qint64(event->timestamp()) : steadyMs();
    // A clock that went back (another time source, a wrap-around) cannot
    // vouch for a burst: only a gap it measured forward counts.
    const qint64 gap = now - _lastKeyMs;
    const bool inTime = !_gathered.isEmpty() && gap >= 0 && gap <= keyGapMs;

    if (isEnter(event)) {
        if (!inTime || _gathered.size() < minLength) {
            reset();
            return false;
        }
        const QString text = _gathered;
        // The burst went into the focused field as well: give it its text
        // back as an edit, so whatever follows its edits (a search) follows
        // the restored text too.
        if (_field && _field == QApplication::focusWidget() && _field->text() != _fieldText) {
            _field->selectAll();
            _field->insert(_fieldText);
            _field->setCursorPosition(std::min<int>(_fieldCursor, int(_fieldText.size())));
        }
        reset();
        Q_EMIT scanned(text);
        return true;
    }

    const QString character = characterOf(event);
    if (character.isEmpty())
        return false; // modifiers (the scanner's Shift), keypad and function keys
    if (!inTime) {
        reset();
        if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            _field = field;
            _fieldText = field->text();
            _fieldCursor = field->cursorPosition();
        }
    }
    _gathered += character;
    _lastKeyMs = now;
    return false;
}

} // namespace invoice_panel
