#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <functional>

#include "ui/helper/rebuild.h"

class QLabel;

// One keyboard binding: a key without modifiers, the locale key of its help
// text and what it does.
struct KeyAction
{
    Qt::Key key;
    bool keypad = false; // the numeric pad's key of that name
    QString help;
    std::function<void()> action;
};

// Hosts the sales screen's keyboard bindings. It takes the focus when it is
// built and whenever the cart asks for it back; keys that a text field below
// does not use (the function keys) reach it from there too. F1 toggles a help
// overlay listing every binding.
class ShortcutHost : public BuildableWidget
{
    Q_OBJECT
public:
    ShortcutHost(QList<KeyAction> bindings, QWidget *parent = nullptr);

    const QList<KeyAction> &bindings() const { return _bindings; }
    bool helpShown() const;
    void toggleHelp();
    // Runs the binding of a key press; false when none matches.
    bool trigger(const QKeyEvent &event);
    // Takes the keyboard focus from whatever field holds it.
    void takeFocus();

protected:
    void build() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Shown with nothing holding the keyboard (after sign-in, after a
    // back-office screen), it takes it: the function keys work at once.
    void showEvent(QShowEvent *event) override;

private:
    QList<KeyAction> _bindings;
    QLabel *_help = nullptr;
};
