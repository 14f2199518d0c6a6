/*
 * Turns key presses on the sales screen into the actions of a given list of bindings and shows the
 * same list as a help overlay. A press arrives in keyPressEvent, which keeps F1 for the overlay
 * and hands the rest to trigger(); what matches no binding goes on to the base class. The overlay
 * is a child label that no layout manages here, so it is sized, centred and raised by hand.
 */
#include "ui/screens/home/widgets/shortcut_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QKeySequence>
#include <QLabel>

#include "core/utils/app_localizations.h"
#include "ui/resources/app_theme.h"
#include "ui/helper/screen_util.h"

ShortcutHost::ShortcutHost(QList<KeyAction> bindings, QWidget *parent)
    : BuildableWidget(parent), _bindings(std::move(bindings))
{
    setObjectName(QStringLiteral("shortcutHost"));
    setFocusPolicy(Qt::StrongFocus);
    _help = new QLabel(this);
    _help->setObjectName(QStringLiteral("shortcutHelp"));
    _help->setTextFormat(Qt::PlainText);
    _help->setAutoFillBackground(true);
    _help->setAttribute(Qt::WA_TransparentForMouseEvents);
    _help->hide();
    build();
}

bool ShortcutHost::helpShown() const
{
    return _help->isVisible();
}

void ShortcutHost::toggleHelp()
{
    _help->setVisible(!_help->isVisible());
    if (_help->isVisible()) {
        // The label takes the size of its text first, because the centring reads it: 300 wide in a
        // host 1000 wide puts it at x = 350.
        _help->adjustSize();
        _help->move((width() - _help->width()) / 2, (height() - _help->height()) / 2);
        _help->raise();
    }
}

bool ShortcutHost::trigger(const QKeyEvent &event)
{
    // Shift and the keypad flag pass, other modifiers end the search: Shift+F9 runs a binding of
    // F9, Ctrl+F9 returns false.
    if (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    for (const KeyAction &binding : _bindings) {
        // The keypad flag has to agree both ways, so a binding of the pad's Plus ignores the main
        // Plus key. A match without an action still counts as handled.
        if (binding.key == event.key() && binding.keypad == keypad) {
            if (binding.action)
                binding.action();
            return true;
        }
    }
    return false;
}

void ShortcutHost::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void ShortcutHost::build()
{
    QPalette p = _help->palette();
    p.setColor(QPalette::Window, themeOf(this).cardColor);
    p.setColor(QPalette::WindowText, themeOf(this).primaryColorDark);
    _help->setPalette(p);
    const int pad = Length::r(8).rounded();
    _help->setContentsMargins(pad, pad, pad, pad);
    // In the screen's language, again after every switch.
    QStringList lines;
    for (const KeyAction &binding : _bindings) {
        const QString name = QKeySequence(binding.key).toString(QKeySequence::NativeText);
        lines << (binding.keypad ? LocaleEx::tr(QStringLiteral("keypadKey")).arg(name) : name) + QStringLiteral("    ") +
                     LocaleEx::tr(binding.help);
    }
    _help->setText(lines.join(QLatin1Char('\n')));
    _help->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (_help->isVisible())
        _help->adjustSize();
}

void ShortcutHost::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        toggleHelp();
        return;
    }
    if (!trigger(*event))
        BuildableWidget::keyPressEvent(event);
}

void ShortcutHost::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    QPointer<ShortcutHost> self(this);
    // Waits for the next turn of the event loop, so that a widget shown along with the host can
    // take the focus first. A visible focus holder keeps it, and a host hidden meanwhile takes
    // nothing.
    QTimer::singleShot(0, this, [self] {
        const QWidget *focus = QApplication::focusWidget();
        if (self && self->isVisible() && (!focus || !focus->isVisible()))
            self->takeFocus();
    });
}

void ShortcutHost::resizeEvent(QResizeEvent *event)
{
    BuildableWidget::resizeEvent(event);
    if (_help->isVisible())
        _help->move((width() - _help->width()) / 2, (height() - _help->height()) / 2);
}
