/*
 * Runs a second instance of the program as the customer display and holds both ends of the line
 * protocol between them. In the main process emitModel makes the text, emitText picks the
 * receiver, and CustomerWindow writes one line and queues a promise, which readReplies later
 * completes. In the display process listen cuts the input into lines, handleLine checks each and
 * runs the callback, and the answer goes back on standard output. Replies carry no id, so both
 * ends must keep them in the order of the calls.
 */
#include "core/utils/multi_window_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <unistd.h>

#include "core/model/customer_pov_model.h"
#include "core/model/json_reader.h"
#include "base/log.h"
#include "core/model/safe_json.h"

namespace {
bool g_isSubWindow = false;
MultiWindowService::DisplayChannel g_displayChannel;
// Turns null by itself when the window is deleted, so users test it before each use.
QPointer<CustomerWindow> g_customerWindow;
QString g_program;

// A line longer than this is not a message of ours; it is dropped rather
// than kept growing in memory.
constexpr qsizetype maxLineBytes = 16 * 1024 * 1024;

QFuture<QString> readyReply()
{
    return QtFuture::makeReadyFuture(QString());
}

void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The system may take only part of the bytes. If 10 of the 15 bytes of a success line are
        // taken, the next round starts at byte 10 with 5 left.
        const ssize_t n = ::write(fd, data, size_t(left));
        // Interrupted by a signal before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the main window is gone; nobody waits for the answer
        data += n;
        left -= n;
    }
}
} // namespace

// ---------------------------------------------------------------- CustomerWindow

CustomerWindow::CustomerWindow(QObject *parent) : QObject(parent)
{
    // The display's console lines go where ours go; its standard output
    // carries only answers.
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&_process, &QProcess::readyReadStandardOutput, this, &CustomerWindow::readReplies);
    connect(&_process, &QProcess::finished, this, [this] {
        // Output still unread is used first, so calls the display did answer are not failed by the
        // next step.
        readReplies();
        failPending(QStringLiteral("the customer display closed before answering"));
        qCInfo(lcApp) << "the customer display has closed";
        Q_EMIT finished();
    });
}

CustomerWindow::~CustomerWindow()
{
    // Ending the process here runs the finished handler while _pending and _buffer still exist.
    // Left to the members' own destruction, _process would go last, after both of them.
    close();
}

QFuture<void> CustomerWindow::start(const QString &program, const QStringList &arguments)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Shared by the two handlers below, so the promise is settled once, by whichever signal comes
    // first.
    auto settled = std::make_shared<bool>(false);
    connect(&_process, &QProcess::started, this, [promise, settled] {
        if (*settled)
            return;
        *settled = true;
        promise->finish();
    });
    connect(&_process, &QProcess::errorOccurred, this, [promise, settled](QProcess::ProcessError error) {
        // errorOccurred also reports crashes and write errors of a process that did start; those
        // do not concern this future.
        if (*settled || error != QProcess::FailedToStart)
            return;
        *settled = true;
        promise->setException(std::make_exception_ptr(std::runtime_error("the customer display could not be started")));
        promise->finish();
    });
    _process.start(program, arguments);
    return promise->future();
}

bool CustomerWindow::isRunning() const
{
    // A process that is still starting counts as running too.
    return _process.state() != QProcess::NotRunning;
}

qint64 CustomerWindow::processId() const
{
    return _process.processId();
}

QByteArray CustomerWindow::frame(const QString &method, const QString &argument)
{
    // The argument travels as a text inside the message, not as nested JSON: {"n":1} is sent as
    // "arguments":"{\"n\":1}", and handleLine hands the inner text on unparsed.
    const Json message{{"method", method.toStdString()}, {"arguments", argument.toStdString()}};
    // The JSON writer escapes line breaks inside texts, so one message is one line.
    return QByteArray::fromStdString(message.dump()) + '\n';
}

QFuture<QString> CustomerWindow::call(const QString &method, const QString &argument)
{
    if (!isRunning()) {
        qCDebug(lcApp) << "there is no second window";
        return readyReply();
    }
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    _pending.append(promise);
    if (_process.write(frame(method, argument)) < 0) {
        // The promise must leave the queue again, or the next reply would complete it instead of
        // the call it belongs to.
        _pending.removeAll(promise);
        promise->setException(std::make_exception_ptr(std::runtime_error("the customer display cannot be reached")));
        promise->finish();
    }
    return promise->future();
}

bool CustomerWindow::writeRaw(const QByteArray &bytes)
{
    // No promise is queued for raw bytes; with no call waiting, an answer to them shows only in
    // replyReceived.
    return isRunning() && _process.write(bytes) == bytes.size();
}

void CustomerWindow::close()
{
    // Closing twice, or before any start, does nothing.
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.closeWriteChannel(); // the display quits when its input ends
    // Blocks the caller for up to two seconds, and for up to two more after the kill. The finished
    // handler runs inside the wait, so calls still waiting fail here.
    if (!_process.waitForFinished(2000)) {
        _process.kill();
        _process.waitForFinished(2000);
    }
}

void CustomerWindow::readReplies()
{
    _buffer += _process.readAllStandardOutput();
    qsizetype end;
    // Output arrives in arbitrary pieces. From "result success\nresu" one line is taken, and
    // "resu" stays in the buffer until its rest comes.
    while ((end = _buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(_buffer.left(end)).trimmed();
        _buffer.remove(0, end + 1);
        if (!line.startsWith(QLatin1String("result")))
            continue; // not an answer
        qCDebug(lcApp) << "onSend result: " << line;
        // Signalled before the queue is looked at, so replies that no call waits for are reported
        // as well.
        Q_EMIT replyReceived(line);
        if (_pending.isEmpty())
            continue;
        // The oldest call gets the reply. This holds only while each queued call uses a method
        // that the display answers.
        const auto promise = _pending.takeFirst();
        if (line == MultiWindowService::successReply) {
            promise->addResult(line);
        } else {
            promise->setException(
                std::make_exception_ptr(std::runtime_error("the customer display could not read the message")));
        }
        promise->finish();
    }
    // Only an unfinished line is left after the loop, so the limit measures one line and not a
    // backlog of replies.
    if (_buffer.size() > maxLineBytes)
        _buffer.clear();
}

void CustomerWindow::failPending(const QString &why)
{
    // The queue is emptied first because finishing a promise can run its continuation at once, and
    // one that comes back to this object must not change the list during the loop.
    const auto pending = std::exchange(_pending, {});
    for (const auto &promise : pending) {
        promise->setException(std::make_exception_ptr(std::runtime_error(why.toStdString())));
        promise->finish();
    }
}

// ------------------------------------------------------------ MultiWindowService

bool MultiWindowService::decideSubWindow(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first() == QLatin1String("multi_window");
}

void MultiWindowService::init(const QStringList &arguments)
{
    // Until this has run, isSubWindow answers false.
    g_isSubWindow = decideSubWindow(arguments);
}

bool MultiWindowService::isSubWindow()
{
    return g_isSubWindow;
}

void MultiWindowService::setProgram(const QString &path)
{
    g_program = path;
}

QStringList MultiWindowService::windowArguments()
{
    // "multi_window" has to stay first, as decideSubWindow looks at no other place; windowSpec
    // reads the two options back. The title's space needs no quoting, because no shell splits the
    // list.
    return {QStringLiteral("multi_window"),
            QStringLiteral("--window-size=%1x%2").arg(windowWidth).arg(windowHeight),
            QStringLiteral("--window-title=") + windowTitle};
}

QFuture<void> MultiWindowService::createWindow()
{
    // Each opening makes a new window; an earlier one stays open but gets no
    // more messages, and is let go once it closes.
    if (CustomerWindow *previous = g_customerWindow) {
        // Deleting a running window would end its display through the destructor, so the deletion
        // waits for finished.
        if (previous->isRunning())
            QObject::connect(previous, &CustomerWindow::finished, previous, &QObject::deleteLater);
        else
            previous->deleteLater();
    }
    // The application owns the window, so a display still open is closed when the application
    // object is destroyed.
    auto *window = new CustomerWindow(QCoreApplication::instance());
    g_customerWindow = window;
    const QString program = g_program.isEmpty() ? QCoreApplication::applicationFilePath() : g_program;
    return window->start(program, windowArguments());
}

CustomerWindow *MultiWindowService::customerWindow()
{
    return g_customerWindow;
}

QFuture<QString> MultiWindowService::emitModel(const CustomerPOVModel &model)
{
    // Tested before the model is turned into text, so nothing is serialised when nobody would
    // receive it.
    if (!hasDisplayWindow()) {
        qCDebug(lcApp) << "there is no second window";
        return readyReply();
    }
    return emitText(model.toJsonText());
}

QFuture<QString> MultiWindowService::emitText(const QString &jsonText)
{
    // An installed channel wins over an open window, and success is reported as soon as it
    // returns.
    if (g_displayChannel) {
        g_displayChannel(productsMethod, jsonText);
        return QtFuture::makeReadyFuture(successReply);
    }
    if (!g_customerWindow || !g_customerWindow->isRunning()) {
        qCDebug(lcApp) << "there is no second window";
        return readyReply();
    }
    return g_customerWindow->call(productsMethod, jsonText);
}

void MultiWindowService::setDisplayChannel(DisplayChannel channel)
{
    g_displayChannel = std::move(channel);
}

bool MultiWindowService::hasDisplayWindow()
{
    return static_cast<bool>(g_displayChannel) || (g_customerWindow && g_customerWindow->isRunning());
}

std::optional<QString> MultiWindowService::handleLine(const QByteArray &line, const Listener &callback)
{
    const Json message = SafeJson::parse(line);
    if (message.is_discarded() || !message.is_object()) {
        qCWarning(lcApp) << "customer display: dropped a line that is not a message";
        return std::nullopt;
    }
    const auto method = message.find("method");
    const auto argument = message.find("arguments");
    // The end tests must come before is_string, since an iterator at the end may not be
    // dereferenced.
    if (method == message.end() || !method->is_string() || argument == message.end() || !argument->is_string()) {
        qCWarning(lcApp) << "customer display: dropped a message without a method and a text argument";
        return std::nullopt;
    }
    const QString methodName = QString::fromStdString(method->get<std::string>());
    if (methodName != productsMethod) {
        // The name comes from the message, so it is cut to 64 characters to keep a long one from
        // filling the log.
        qCWarning(lcApp) << "customer display: dropped the unknown method" << methodName.left(64);
        return std::nullopt;
    }
    const QString text = QString::fromStdString(argument->get<std::string>());
    // The cart's lines are customer data: only their size goes to the console.
    qCDebug(lcApp) << methodName << text.size() << "characters from the main window";
    // The callback runs inside an event handler, and Qt does not support exceptions passing
    // through its event loop. Turned into an error reply, a failure costs the sender this one call
    // and the display keeps listening.
    try {
        callback(text);
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "customer display: the message cannot be read:" << e.what();
        return errorReply;
    }
    return successReply;
}

void MultiWindowService::listen(Listener callback)
{
    // Messages come only from the process that started this one, through
    // the standard input; nothing else can reach the display.
    std::signal(SIGPIPE, SIG_IGN); // a vanished main window must not kill the display mid-answer
    // Needs an existing application object, which owns the notifier and so ends the listening when
    // it goes.
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    // Shared with the handler so that an unfinished line survives from one activation to the next.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, buffer, callback] {
        char chunk[64 * 1024];
        // One read for each activation is enough, as the notifier fires again while input remains.
        // A line of 150000 bytes takes at least three reads of up to 65536 bytes.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                return;
            qCWarning(lcApp) << "customer display: the input cannot be read; closing";
        }
        // Zero means the end of the input. An ended input stays readable, so the notifier would
        // keep firing until the event loop stops if it were left on.
        if (n <= 0) {
            // The main window has gone: nobody will send anything again.
            notifier->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        buffer->append(chunk, n);
        qsizetype end;
        while ((end = buffer->indexOf('\n')) >= 0) {
            const QByteArray line = buffer->left(end);
            buffer->remove(0, end + 1);
            if (line.trimmed().isEmpty())
                continue;
            // Each line is answered before the next is handled, which gives the replies the order
            // that CustomerWindow relies on.
            if (const auto reply = handleLine(line, callback))
                writeAll(STDOUT_FILENO, reply->toUtf8() + '\n');
        }
        if (buffer->size() > maxLineBytes) {
            qCWarning(lcApp) << "customer display: dropped an overlong line";
            buffer->clear();
        }
    });
}

MultiWindowService::WindowSpec MultiWindowService::windowSpec(const QStringList &arguments)
{
    WindowSpec spec;
    for (const QString &arg : arguments) {
        if (arg.startsWith(QLatin1String("--window-size="))) {
            // 14 is the length of "--window-size=", so "--window-size=1280x720" leaves "1280x720"
            // and the parts 1280 and 720.
            const QStringList parts = arg.mid(14).split(QLatin1Char('x'));
            bool okW = false, okH = false;
            const int w = parts.value(0).toInt(&okW);
            // value gives an empty text for a missing part, so "1280" alone fails the conversion
            // here instead of reading past the list.
            const int h = parts.value(1).toInt(&okH);
            // Width and height change together or not at all: "0x720" and "800x600x2" both leave
            // the earlier values in place.
            if (parts.size() == 2 && okW && okH && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
                spec.width = w;
                spec.height = h;
            }
        } else if (arg.startsWith(QLatin1String("--window-title="))) {
            // 15 is the length of "--window-title="; nothing after it gives an empty title, not
            // the default.
            spec.title = arg.mid(15);
        }
    }
    return spec;
}
