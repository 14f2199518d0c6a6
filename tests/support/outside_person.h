#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

// A person at the machine of a program that runs in another process: they
// see what its window shows and act with the keyboard, a keyboard-wedge
// scanner and the pointer. Nothing of the program's memory is reached.
//
// Keys and clicks go through the X server's XTEST extension, so the program
// receives them as it receives a real keyboard's. What the screen shows is
// read the way a screen reader reads it, over the desktop's accessibility
// bus (AT-SPI): the program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
// in a D-Bus session (tests named *_keyring run in one).

// Keyboard and pointer of the X display in DISPLAY (libX11 and libXtst are
// opened at run time: no development package is needed).
class XInput
{
public:
    // Far above the scanner's gap between keys: typed text never reads as a scan.
    static constexpr int keyPauseMs = 140;

    XInput();
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    // Why keys cannot be sent; empty when they can.
    const QString &fault() const { return _fault; }

    // Types text as a person does, a pause before every key.
    void type(const QString &text);
    // A key by its X name ("Return", "Tab", "F6", "Escape"), after a pause.
    void press(const char *keyName);
    // A keyboard-wedge scanner: the code at machine speed, then Return.
    void scan(const QString &code);
    // Keys the X server itself sends on while this process goes on: each
    // character `pausesMs[i]` after the key before it (the last pause
    // repeats), then Return `returnPauseMs` after the last when that is 0 or
    // more. The server stamps each key as it sends it, so the stamps keep
    // the pace however busy this process is; the program sees them as they
    // come. Printable ASCII.
    void sendPaced(const QString &text, const QList<int> &pausesMs, int returnPauseMs = -1);
    // Moves the pointer there (screen coordinates) and clicks the first button.
    void click(QPoint at);

private:
    void key(unsigned long keysym, unsigned long pauseMs, bool wait = true);
    struct Api;
    Api *_x = nullptr;
    QString _fault;
};

// One control as the accessibility bus describes it.
struct Shown
{
    QString service;
    QString path;
    QString name;
    QString role; // the role's name: "list item", "push button", "text", ...; empty without a name
    QList<uint> states;
    QRect extents; // on the screen, once ScreenReader::place() has read it
    int children = 0;
    // A state of the AT-SPI list (the numbers below).
    bool is(uint state) const { return state / 32 < uint(states.size()) && (states[state / 32] >> (state % 32)) & 1; }

    static constexpr uint Editable = 7;
    static constexpr uint Focused = 12;
    static constexpr uint Sensitive = 24; // it takes input (not disabled)
    static constexpr uint Showing = 25;
};

// The controls the program with that process id shows, as a screen reader
// reads them from the accessibility bus.
class ScreenReader
{
public:
    explicit ScreenReader(qint64 pid);
    ~ScreenReader();

    // Every control showing now, windows first, each before its children.
    // A list shows its items on the screen, not the rows scrolled away.
    QList<Shown> showing();
    // The first control showing now whose name is `name`.
    std::optional<Shown> named(const QString &name);
    // The first text field showing now.
    std::optional<Shown> field();
    // The text field that has the keyboard now (it also means the window has it).
    std::optional<Shown> focusedField();
    // The controls showing inside `outer` (itself excluded).
    QList<Shown> inside(const Shown &outer);
    // The control with its place on the screen read now.
    Shown place(Shown control);

    // Why the program's controls cannot be read; empty when they can.
    QString fault() const { return _fault; }

private:
    bool connect();
    void walk(const QString &service, const QString &path, bool root, QList<Shown> &out, int depth);
    QString _bus;
    QString _service; // the program's connection on the accessibility bus
    qint64 _pid;
    QString _fault;
};
