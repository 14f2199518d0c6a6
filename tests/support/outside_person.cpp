/*
 * Plays the user of a program in another process: one half injects keys and pointer events into
 * the X server, the other reads the program's controls over the accessibility bus. The input half
 * loads its X functions at run time into a table; once a fault is recorded there, later keys and
 * clicks are dropped. The reading half finds the program's bus connection by its process id, then
 * walks the tree of controls afresh for each question. Bus calls may run a nested event loop, so
 * other handlers of the calling thread can run in the middle of a reading.
 */
#include "outside_person.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <dlfcn.h>

// ---- XTEST ------------------------------------------------------------------

struct XInput::Api
{
    using Display = void;
    void *x11 = nullptr;
    void *xtst = nullptr;
    // Stays null when a library or a function is missing; the destructor relies on that to know
    // whether there is a display to close.
    Display *display = nullptr;
    // The signatures are written out by hand because no X header is included: unsigned long for
    // key symbols and times, unsigned char for key codes. The compiler cannot check them against
    // the library, so a new entry must match Xlib's declaration exactly.
    Display *(*openDisplay)(const char *) = nullptr;
    int (*closeDisplay)(Display *) = nullptr;
    unsigned char (*keysymToKeycode)(Display *, unsigned long) = nullptr;
    unsigned long (*keycodeToKeysym)(Display *, unsigned char, int) = nullptr;
    unsigned long (*stringToKeysym)(const char *) = nullptr;
    int (*sync)(Display *, int) = nullptr;
    int (*flush)(Display *) = nullptr;
    int (*fakeKey)(Display *, unsigned int, int, unsigned long) = nullptr;
    int (*fakeButton)(Display *, unsigned int, int, unsigned long) = nullptr;
    int (*fakeMotion)(Display *, int, int, int, unsigned long) = nullptr;
    int (*queryExtension)(Display *, int *, int *, int *, int *) = nullptr;

    template <typename F>
    bool take(void *lib, const char *name, F &to)
    {
        to = reinterpret_cast<F>(dlsym(lib, name));
        return to != nullptr;
    }
};

XInput::XInput() : _x(new Api)
{
    // Early returns below release nothing: the destructor closes whatever was opened, however far
    // this got.
    _x->x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    _x->xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!_x->x11 || !_x->xtst) {
        _fault = QStringLiteral("libX11.so.6 or libXtst.so.6 cannot be opened");
        return;
    }
    // The chain stops at the first missing name and leaves the later pointers null, so the methods
    // test _fault before they call through the table.
    const bool all = _x->take(_x->x11, "XOpenDisplay", _x->openDisplay)
                     && _x->take(_x->x11, "XCloseDisplay", _x->closeDisplay)
                     && _x->take(_x->x11, "XKeysymToKeycode", _x->keysymToKeycode)
                     && _x->take(_x->x11, "XKeycodeToKeysym", _x->keycodeToKeysym)
                     && _x->take(_x->x11, "XStringToKeysym", _x->stringToKeysym)
                     && _x->take(_x->x11, "XSync", _x->sync) && _x->take(_x->x11, "XFlush", _x->flush)
                     && _x->take(_x->xtst, "XTestFakeKeyEvent", _x->fakeKey)
                     && _x->take(_x->xtst, "XTestFakeButtonEvent", _x->fakeButton)
                     && _x->take(_x->xtst, "XTestFakeMotionEvent", _x->fakeMotion)
                     && _x->take(_x->xtst, "XTestQueryExtension", _x->queryExtension);
    if (!all) {
        _fault = QStringLiteral("an X or XTEST function is missing");
        return;
    }
    _x->display = _x->openDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!_x->display)
        _fault = QStringLiteral("the display %1 cannot be opened").arg(qEnvironmentVariable("DISPLAY"));
    else if (!_x->queryExtension(_x->display, &event, &error, &major, &minor))
        _fault = QStringLiteral("the X server has no XTEST extension");
}

XInput::~XInput()
{
    // The display goes first, while both libraries are still loaded: closeDisplay is itself code
    // inside one of them.
    if (_x->display)
        _x->closeDisplay(_x->display);
    if (_x->xtst)
        dlclose(_x->xtst);
    if (_x->x11)
        dlclose(_x->x11);
    delete _x;
}

// The pause is the X server's own (XTEST's delay): the key's time stamp is
// at least that much after the previous key's, however loaded the machine.
void XInput::key(unsigned long keysym, unsigned long pauseMs, bool wait)
{
    if (!_fault.isEmpty())
        return;
    const unsigned char code = _x->keysymToKeycode(_x->display, keysym);
    // Code 0 means the keyboard layout has no key for the symbol. The fault is not cleared again,
    // so the rest of the text and all later input are dropped instead of arriving with a gap.
    if (code == 0) {
        _fault = QStringLiteral("no key gives the symbol 0x%1").arg(keysym, 0, 16);
        return;
    }
    const unsigned long shiftSym = 0xffe1; // Shift_L
    // Index 0 is the key's plain symbol and index 1 the shifted one. For "A" (0x41) the key found
    // gives "a" at 0 and "A" at 1 on a usual layout, so Shift is held around it; for "a" the
    // symbol at 0 already matches and no Shift is sent.
    const bool shifted = _x->keycodeToKeysym(_x->display, code, 0) != keysym
                         && _x->keycodeToKeysym(_x->display, code, 1) == keysym;
    const unsigned char shift = _x->keysymToKeycode(_x->display, shiftSym);
    // The pause is spent once, before the first event of the stroke: on Shift when it is needed,
    // else on the key itself.
    if (shifted)
        _x->fakeKey(_x->display, shift, 1, pauseMs);
    _x->fakeKey(_x->display, code, 1, shifted ? 0 : pauseMs);
    _x->fakeKey(_x->display, code, 0, 0);
    if (shifted)
        _x->fakeKey(_x->display, shift, 0, 0);
    // Without waiting, the requests go and the server paces them on its own.
    if (wait)
        _x->sync(_x->display, 0);
    else
        _x->flush(_x->display);
}

void XInput::type(const QString &text)
{
    // Printable ASCII: the key symbols are the characters' codes.
    for (const QChar c : text)
        key(c.unicode(), keyPauseMs);
}

void XInput::press(const char *keyName)
{
    // The fault is tested here as well as in key(), because stringToKeysym is called first and may
    // be null.
    if (_fault.isEmpty())
        key(_x->stringToKeysym(keyName), keyPauseMs);
}

void XInput::scan(const QString &code)
{
    // A pause before the burst keeps it apart from keys pressed just before.
    // The rest go in one request stream that the server sends on at once: the
    // keys carry its stamps, at a wedge's pace, however long this process
    // waits for a core between two of them.
    sendPaced(code, {keyPauseMs, 0}, 0);
    // The keys were only flushed, so this waits until the server has worked through the whole
    // paced stream; on return the scan has been sent to the program, though not necessarily
    // handled by it.
    if (_fault.isEmpty())
        _x->sync(_x->display, 0);
}

void XInput::sendPaced(const QString &text, const QList<int> &pausesMs, int returnPauseMs)
{
    // With pauses {100, 5} the text "abc" gets 100, 5 and 5 ms: past the end of the list its last
    // entry is used. An empty list means no pauses, and a negative pause counts as 0.
    for (qsizetype i = 0; i < text.size(); ++i)
        key(text.at(i).unicode(), ulong(std::max(0, pausesMs.isEmpty() ? 0 : pausesMs.value(i, pausesMs.last()))), false);
    if (returnPauseMs >= 0 && _fault.isEmpty())
        key(_x->stringToKeysym("Return"), ulong(returnPauseMs), false);
}

void XInput::click(QPoint at)
{
    if (!_fault.isEmpty())
        return;
    // Screen -1 means the one the pointer is on. The button goes down keyPauseMs after the pointer
    // arrives and up 50 ms later, both timed by the server; the sync then waits for all three
    // events.
    _x->fakeMotion(_x->display, -1, at.x(), at.y(), 0);
    _x->fakeButton(_x->display, 1, 1, keyPauseMs);
    _x->fakeButton(_x->display, 1, 0, 50);
    _x->sync(_x->display, 0);
}

// ---- AT-SPI -------------------------------------------------------------------

namespace {

const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString busName = QStringLiteral("zorvi-outside-person");
constexpr int callMs = 20000;

// How AT-SPI refers to a control: the bus connection that owns it and its object path there. On
// the wire it is a structure of the two, which the operators below write and read in that order.
struct Ref
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &out, const Ref &r)
{
    out.beginStructure();
    out << r.service << r.path;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, Ref &r)
{
    in.beginStructure();
    in >> r.service >> r.path;
    in.endStructure();
    return in;
}

} // namespace

// The macro specialises a Qt template and so must stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(Ref)

namespace {

// The calling thread's events go on while a call waits: a test serves the
// program from it (its back office, its card terminal), and the program must
// not wait on a test that waits on the program.
QDBusMessage answerOf(const QDBusConnection &bus, const QDBusMessage &m)
{
    // Qt answers with an error message of its own when no reply comes within callMs, so callers
    // need to test only the message type, not a separate timeout.
    const QDBusPendingCall pending = bus.asyncCall(m, callMs);
    if (!pending.isFinished()) {
        QEventLoop loop;
        QDBusPendingCallWatcher watcher(pending); // finished() comes even when the reply is already in
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // A backstop one second after the call's own timeout (21 s against 20 s), so the loop ends
        // even if finished() does not come. With the loop as context, the timer dies with it when
        // the reply is in time.
        QTimer::singleShot(callMs + 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return pending.isFinished() ? pending.reply() : QDBusMessage::createError(QStringLiteral("timeout"), m.member());
}

QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                  const QVariantList &args = {})
{
    // Goes out on the accessibility bus connection that connect() opened under busName, not on the
    // session bus, so connect() must have succeeded in opening it first.
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    return answerOf(QDBusConnection(busName), m);
}

QList<Ref> childrenOf(const QString &service, const QString &path)
{
    const QDBusMessage reply = call(service, path, accessible, QStringLiteral("GetChildren"));
    // A control that went away between two calls answers with an error and counts as having no
    // children.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QList<Ref>>(reply.arguments().constFirst());
}

} // namespace

ScreenReader::ScreenReader(qint64 pid) : _pid(pid)
{
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
}

ScreenReader::~ScreenReader()
{
    QDBusConnection::disconnectFromBus(busName);
}

bool ScreenReader::connect()
{
    // Once found, the program's connection is kept and not looked up again. Until then each call
    // searches the registered applications anew, so a program that is still starting is found by a
    // later call.
    if (!_service.isEmpty())
        return true;
    if (_bus.isEmpty()) {
        const QDBusMessage reply = answerOf(
            QDBusConnection::sessionBus(),
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            _fault = QStringLiteral("no accessibility bus: ") + reply.errorMessage();
            return false;
        }
        _bus = reply.arguments().constFirst().toString();
        if (!QDBusConnection::connectToBus(_bus, busName).isConnected()) {
            _fault = QStringLiteral("the accessibility bus cannot be reached");
            return false;
        }
    }
    // The program's connection: the registered application of that process.
    for (const Ref &app : childrenOf(registry, rootPath)) {
        // The bus itself is asked which process owns the connection, so programs with the same
        // name are not confused.
        const QDBusReply<uint> pid = QDBusConnection(busName).interface()->servicePid(app.service);
        if (pid.isValid() && qint64(pid.value()) == _pid) {
            _service = app.service;
            _fault.clear();
            return true;
        }
    }
    _fault = QStringLiteral("the program has not registered on the accessibility bus");
    return false;
}

// Reads depth first, a control before its children. The root is the application object: it is not
// tested for showing and not added to the list, only its children are followed.
void ScreenReader::walk(const QString &service, const QString &path, bool root, QList<Shown> &out, int depth)
{
    // Bounds the recursion, since the tree comes from another process and may change while it is
    // read.
    if (depth > 60)
        return;
    Shown s;
    s.service = service;
    s.path = path;
    if (!root) {
        const QDBusMessage states = call(service, path, accessible, QStringLiteral("GetState"));
        if (states.type() != QDBusMessage::ReplyMessage || states.arguments().isEmpty())
            return;
        s.states = qdbus_cast<QList<uint>>(states.arguments().constFirst());
        // A control that does not show takes its whole subtree out of the reading, which also
        // saves the calls for it. Showing is state 25: word 25 / 32 = 0, bit 25.
        if (!s.is(Shown::Showing))
            return;
        const QDBusMessage name = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
        // The property comes wrapped in a D-Bus variant, which has to be opened before the text
        // can be read. If the call fails the name stays empty and the control is listed without
        // name and role.
        if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
            s.name = qdbus_cast<QDBusVariant>(name.arguments().constFirst()).variant().toString();
        // A control without a name is read for its states and children only:
        // a call fewer for each container, and the reading asks the program
        // some 120 times over the bus.
        if (!s.name.isEmpty()) {
            const QDBusMessage role = call(service, path, accessible, QStringLiteral("GetRoleName"));
            if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
                s.role = role.arguments().constFirst().toString();
        }
        out.append(s);
    }
    const QList<Ref> children = childrenOf(service, path);
    // Must come before the loop below: only now is the last entry this control, as the recursion
    // appends others. The count includes children that do not show.
    if (!root)
        out.last().children = int(children.size());
    for (const Ref &child : children)
        walk(child.service, child.path.path(), false, out, depth + 1);
}

QList<Shown> ScreenReader::showing()
{
    // Each call reads the whole tree again, so the result is a snapshot and may be out of date by
    // the next action. An empty list can also mean that connect() failed; fault() then says why.
    QList<Shown> out;
    if (connect())
        walk(_service, rootPath, true, out, 0);
    return out;
}

std::optional<Shown> ScreenReader::named(const QString &name)
{
    for (const Shown &s : showing())
        if (s.name == name)
            return s;
    return std::nullopt;
}

std::optional<Shown> ScreenReader::field()
{
    for (const Shown &s : showing())
        if (s.is(Shown::Editable))
            return s;
    return std::nullopt;
}

std::optional<Shown> ScreenReader::focusedField()
{
    for (const Shown &s : showing())
        if (s.is(Shown::Focused) && s.is(Shown::Editable))
            return s;
    return std::nullopt;
}

Shown ScreenReader::place(Shown control)
{
    const QDBusMessage box = call(control.service, control.path, QStringLiteral("org.a11y.atspi.Component"),
                                  QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}); // screen coordinates
    // Cleared first, so a failed call leaves an empty rectangle and not the place from an earlier
    // reading.
    control.extents = QRect();
    if (box.type() == QDBusMessage::ReplyMessage && !box.arguments().isEmpty()) {
        const QDBusArgument arg = box.arguments().constFirst().value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        arg.beginStructure();
        arg >> x >> y >> w >> h;
        arg.endStructure();
        control.extents = QRect(x, y, w, h);
    }
    return control;
}

QList<Shown> ScreenReader::inside(const Shown &outer)
{
    QList<Shown> out;
    // Starts at the children, which keeps the outer control itself out of the list.
    if (connect())
        for (const Ref &child : childrenOf(outer.service, outer.path))
            walk(child.service, child.path.path(), false, out, 1);
    return out;
}
