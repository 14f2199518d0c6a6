/*
 * Sends one method call as a line of JSON to a process behind a local socket and settles a QFuture
 * with the line that comes back, or with the reason none did. invoke() prepares the state, opens
 * the socket and returns; the socket's signals then lead to readReply() or fail(). Both end the
 * exchange through finish(), which empties _promise, and an empty _promise is what lets the next
 * call in.
 */
#include "core/helpers/geidea/local_socket_card_terminal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

namespace {

QFuture<QVariantMap> failed(TerminalError::Kind kind)
{
    return QtFuture::makeExceptionalFuture<QVariantMap>(std::make_exception_ptr(TerminalError(kind)));
}

} // namespace

LocalSocketCardTerminal::LocalSocketCardTerminal(QString address, QObject *parent)
    : QObject(parent), _address(std::move(address))
{
}

LocalSocketCardTerminal::~LocalSocketCardTerminal()
{
    // A future left open would keep its caller waiting for ever.
    if (_promise)
        fail(TerminalError::Kind::Cancelled);
}

QFuture<QVariantMap> LocalSocketCardTerminal::invoke(const QString &method, const QVariantMap &arguments)
{
    if (_address.isEmpty())
        return failed(TerminalError::Kind::NotConfigured);
    if (_promise)
        return failed(TerminalError::Kind::Busy);

    QJsonObject request;
    request.insert(QStringLiteral("method"), method);
    request.insert(QStringLiteral("arguments"), QJsonObject::fromVariantMap(arguments));
    _request = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    _buffer.clear();
    _connected = false;

    _promise = std::make_shared<QPromise<QVariantMap>>();
    _promise->start();
    const QFuture<QVariantMap> future = _promise->future();

    auto *socket = new QLocalSocket(this);
    _socket = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (socket != _socket)
            return;
        _connected = true;
        socket->write(_request);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket == _socket)
            readReply();
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError) {
        // Before the connection stands nothing has been written, so the command cannot have
        // arrived; after it the outcome is open, and answerUnknown() tells the two apart.
        if (socket == _socket)
            fail(_connected ? TerminalError::Kind::Dropped : TerminalError::Kind::Unreachable);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (socket == _socket)
            fail(TerminalError::Kind::Dropped);
    });
    // This call may report an error before it returns, and fail() then resets _promise; that is
    // why the future was taken first.
    socket->connectToServer(_address);
    return future;
}

void LocalSocketCardTerminal::abort()
{
    if (_promise)
        fail(TerminalError::Kind::Cancelled);
}

void LocalSocketCardTerminal::readReply()
{
    _buffer += _socket->readAll();
    const qsizetype end = _buffer.indexOf('\n');
    // The reply may come in pieces, so a part without a line end waits for the next readyRead.
    if (end < 0) {
        if (_buffer.size() > maxReplyBytes)
            fail(TerminalError::Kind::Unreadable);
        return;
    }
    if (end > maxReplyBytes) {
        fail(TerminalError::Kind::Unreadable);
        return;
    }
    QJsonParseError error;
    const QJsonDocument reply = QJsonDocument::fromJson(_buffer.left(end), &error);
    if (error.error != QJsonParseError::NoError || !reply.isObject()) {
        fail(TerminalError::Kind::Unreadable);
        return;
    }
    auto promise = _promise;
    // Cleared before the result is published, so that a continuation calling invoke() at once does
    // not get Busy.
    finish();
    promise->addResult(reply.object().toVariantMap());
    promise->finish();
}

void LocalSocketCardTerminal::fail(TerminalError::Kind kind)
{
    auto promise = _promise;
    if (!promise)
        return;
    finish();
    promise->setException(std::make_exception_ptr(TerminalError(kind)));
    promise->finish();
}

// Lets go of the connection; whatever it does afterwards is ignored.
void LocalSocketCardTerminal::finish()
{
    _promise.reset();
    _buffer.clear();
    if (QLocalSocket *socket = _socket) {
        // Nulled before abort(), which can emit signals. deleteLater() is needed because this
        // often runs inside one of the socket's own signals.
        _socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}
