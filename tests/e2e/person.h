#pragma once

#include <QAccessible>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QModelIndex;

// What one step of a person came to: done, or why it could not be done.
struct Act
{
    bool ok = true;
    QString why;
    explicit operator bool() const { return ok; }
    static Act failed(QString why) { return Act{false, std::move(why)}; }
};

// Fails the running test with the reason when a person's step could not be done.
#define ACT(step)                                                                                                      \
    do {                                                                                                               \
        const Act act_ = (step);                                                                                       \
        QVERIFY2(act_.ok, qPrintable(act_.why));                                                                       \
    } while (false)

// The data of a walk done in both languages: a "language" column, rows "en" and "ar".
inline void bothLanguages()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("ar") << QStringLiteral("ar");
}

// The program's window used as a person uses it, and only so. A control is
// found by what it shows (its caption, its text, an input's hint), by its
// accessible name or tool tip, or, for an input, by the label beside it; a
// role narrows the search. Before a click the control must be visible,
// enabled, inside the window, not covered by anything else at its centre
// (the widget there is the control or one of its children) and tall enough
// for its text (an input at least one line of its font). The click lands at
// that centre through the window, so whatever is really there receives it.
// Keys go to the window, and the focused widget gets them; typing goes at a
// person's pace. A scanner is a burst of keys ending in Enter.
//
// Steps wait, as a person does, for the screen to settle (a dialog sliding
// in, a list loading, a notice passing over a field), with no clock: a
// control that never becomes usable ends the walk by its watchdog, which
// logs what was awaited and the last reason it could not be used.
class Person
{
public:
    // Far above the scanner's gap between keys: typed text never reads as a scan.
    static constexpr int keyPauseMs = 140;
    // A control must have kept its place this long before it is clicked.
    static constexpr int settleMs = 100;

    // window: the program's main window as it stands at the moment (null while there is none).
    explicit Person(std::function<QWidget *()> window);

    // The text of a locale key in the language the program shows now.
    QString tr(const QString &key) const;

    // The control that shows or is named `text` (NoRole: any role), usable
    // or not; null when none is visible.
    QWidget *find(const QString &text, QAccessible::Role role = QAccessible::NoRole) const;
    // The input named `name` or labelled `name` (the text beside or above it).
    QWidget *input(const QString &name) const;
    // Why a person could not use the control now; empty when they could.
    QString unusable(const QWidget *control) const;
    // Why a person could not click the control at that point (its own coordinates); empty when they could.
    QString unusableAt(const QWidget *control, QPoint point) const;
    // A visible, uncovered text reading `text` is on the screen now.
    bool sees(const QString &text) const;

    // Clicks the control that shows or is named `text`.
    Act click(const QString &text, QAccessible::Role role = QAccessible::NoRole);
    // Clicks a spot of a control that draws several targets itself (an icon
    // in a list's row), given in the control's coordinates.
    Act clickAt(QWidget *control, QPoint point);
    // Clicks the input named or labelled `name`, selects what it holds and types `text` over it.
    Act fill(const QString &name, const QString &text);
    // Clicks the row, cell or tile of a visible list, table or grid that shows `text`.
    Act clickItem(const QString &text);
    // Clicks the cell in `column` of the row of a visible list or table that shows `rowText`.
    Act clickCell(const QString &rowText, int column);
    // Types into the focused widget.
    Act type(const QString &text);
    // A key pressed on the window (to the focused widget).
    Act press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A keyboard-wedge scanner: the code at machine speed, then Enter.
    Act scan(const QString &code);

    // The widget that has the keyboard focus (null when none).
    QWidget *focused() const;
    // Where a person looks: the open pop-up list, else the window.
    QWidget *screen() const;

private:
    QWidget *findNow(const QString &text, QAccessible::Role role, QString *why) const;
    QWidget *inputNow(const QString &name, QString *why) const;
    Act clickOn(QWidget *control, QPoint at);
    QAbstractItemView *itemView(const QString &text, QModelIndex *found, QString *why, int column = -1) const;
    // The control `look` gives once a person can use it and it stands still; waits with no clock.
    QWidget *waitFor(const QString &what, const std::function<QWidget *(QString *why)> &look);

    std::function<QWidget *()> _window;
};

// What a person takes a widget for.
QAccessible::Role roleOf(const QWidget *widget);
// The texts a widget shows or is named by.
QStringList shownTexts(const QWidget *widget);
