/*
 * Carries NUL-ended messages over two pipes without blocking the event loop. open() comes first,
 * then placeInChild() in the forked child and browserStarted() in the parent. From there send()
 * fills _out, which flush() drains, while readReady() collects bytes in _in and emits one
 * message() per complete text. Write errors, end of input and oversized input all lead to close(),
 * which resets the object so that open() can be used again.
 */
#include "html_snapshot/devtools_pipe.h"

#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A capture of a long page is a few megabytes of Base64; anything beyond
// this is not a reply we asked for.
constexpr qsizetype kMaxMessageBytes = 256 * 1024 * 1024;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    // The reset keeps a second call from closing an unrelated file that has since been given the
    // same number.
    fd = -1;
}

} // namespace

DevToolsPipe::DevToolsPipe(QObject *parent) : QObject(parent) {}

DevToolsPipe::~DevToolsPipe() { close(); }

bool DevToolsPipe::open()
{
    close();
    int commands[2];
    int replies[2];
    // Close-on-exec keeps these ends out of other programs this process starts; placeInChild()
    // lifts it for descriptors 3 and 4 only in the browser's child.
    if (::pipe2(commands, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return false;
    }
    _browserReads = commands[0];
    _toBrowser = commands[1];
    _fromBrowser = replies[0];
    _browserWrites = replies[1];
    ::fcntl(_toBrowser, F_SETFL, ::fcntl(_toBrowser, F_GETFL) | O_NONBLOCK);
    ::fcntl(_fromBrowser, F_SETFL, ::fcntl(_fromBrowser, F_GETFL) | O_NONBLOCK);
    _readable = new QSocketNotifier(_fromBrowser, QSocketNotifier::Read, this);
    connect(_readable, &QSocketNotifier::activated, this, &DevToolsPipe::readReady);
    _writable = new QSocketNotifier(_toBrowser, QSocketNotifier::Write, this);
    // A pipe with room is writable nearly all the time, so this notifier would fire constantly;
    // flush() enables it only while data waits for a full pipe.
    _writable->setEnabled(false);
    connect(_writable, &QSocketNotifier::activated, this, &DevToolsPipe::flush);
    return true;
}

void DevToolsPipe::placeInChild() const
{
    int reads = _browserReads;
    int writes = _browserWrites;
    // Out of the way first, so that placing one never overwrites the other.
    if (reads == 4 || writes == 3) {
        // If the reply end sat on 3, dup2(reads, 3) would replace it before it reached 4. F_DUPFD
        // picks free numbers from 5 up, clear of both targets.
        reads = ::fcntl(reads, F_DUPFD, 5);
        writes = ::fcntl(writes, F_DUPFD, 5);
    }
    // dup2 onto itself would keep close-on-exec: cleared by hand then.
    if (reads == 3)
        ::fcntl(3, F_SETFD, 0);
    else
        ::dup2(reads, 3);
    if (writes == 4)
        ::fcntl(4, F_SETFD, 0);
    else
        ::dup2(writes, 4);
}

void DevToolsPipe::browserStarted()
{
    closeFd(_browserReads);
    closeFd(_browserWrites);
}

void DevToolsPipe::close()
{
    // Later: close() may run inside a notifier's own signal.
    for (QSocketNotifier *notifier : {_readable, _writable})
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    _readable = nullptr;
    _writable = nullptr;
    // Noted before the descriptors are reset, so closing an unopened or already closed channel
    // emits nothing.
    const bool wasOpen = _toBrowser >= 0;
    closeFd(_toBrowser);
    closeFd(_fromBrowser);
    closeFd(_browserReads);
    closeFd(_browserWrites);
    _in.clear();
    _out.clear();
    // Emitted last, when the descriptors and buffers are already cleared, so a receiver sees a
    // closed channel.
    if (wasOpen)
        Q_EMIT closed();
}

void DevToolsPipe::send(const QByteArray &json)
{
    // A message sent while the channel is closed is dropped, not kept for the next open().
    if (_toBrowser < 0)
        return;
    _out += json;
    _out += '\0';
    flush();
}

void DevToolsPipe::flush()
{
    while (!_out.isEmpty() && _toBrowser >= 0) {
        const ssize_t n = ::write(_toBrowser, _out.constData(), size_t(_out.size()));
        if (n > 0) {
            // The pipe may take only part of the data; the rest stays at the front for the next
            // write.
            _out.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The pipe is full: the notifier calls flush() again once there is room.
            _writable->setEnabled(true);
            return;
        }
        close(); // the browser is gone
        return;
    }
    // Null when the channel was closed, since close() drops the notifiers.
    if (_writable)
        _writable->setEnabled(false);
}

void DevToolsPipe::readReady()
{
    char buffer[64 * 1024];
    bool ended = false;
    for (;;) {
        const ssize_t n = ::read(_fromBrowser, buffer, sizeof buffer);
        if (n > 0) {
            _in.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        ended = true; // end of file (or a broken pipe): the browser closed its end
        break;
    }
    qsizetype start = 0;
    for (qsizetype end = _in.indexOf('\0'); end >= 0; end = _in.indexOf('\0', start)) {
        const QByteArray one = _in.mid(start, end - start);
        start = end + 1;
        // A receiver may delete this object or close the channel, which empties _in and makes
        // start meaningless. Both are checked before members are used again.
        QPointer<DevToolsPipe> alive(this);
        Q_EMIT message(one);
        if (!alive || _fromBrowser < 0)
            return;
    }
    // An unfinished message stays for the next read: after "{a}", NUL, "{b" only "{b" is kept.
    _in.remove(0, start);
    // Complete messages were delivered above, so replies sent just before the browser closed its
    // end still arrive. The size limit applies to the unfinished remainder.
    if (ended || _in.size() > kMaxMessageBytes)
        close();
}
