/*
 * Plays a card terminal over a local socket, driven by the Qt event loop. Each connection gets its
 * own buffer in serve(), which collects bytes up to a newline and passes the line to answer().
 * There the command is recorded and announced, and then the mode decides between silence, hanging
 * up and a line built by reply() and sent after the delay. Mode, delay, codes and the sequence
 * counter are shared by all connections, so a changed setting applies to the next request on any
 * of them.
 */
#include "terminal_simulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QRegularExpression>

namespace {

QJsonArray bytes(const QString &text)
{
    QJsonArray list;
    // The cast keeps bytes above 127 positive where char is signed. "000" becomes [48, 48, 48].
    for (const char c : text.toLatin1())
        list.append(int(static_cast<unsigned char>(c)));
    return list;
}

constexpr qsizetype maxRequestBytes = 4096;

} // namespace

TerminalSimulator::TerminalSimulator(QObject *parent) : QObject(parent)
{
    // Socket options take effect when listening starts, so they are set before listen() can be
    // called.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket *socket = _server.nextPendingConnection())
            serve(socket);
    });
}

bool TerminalSimulator::listen(const QString &name)
{
    // On Unix a crashed run leaves its socket file behind, and listening on that name would then
    // fail.
    QLocalServer::removeServer(name);
    return _server.listen(name);
}

void TerminalSimulator::setMode(Mode mode, const QString &code)
{
    _mode = mode;
    _code = code;
}

std::optional<TerminalSimulator::Mode> TerminalSimulator::modeFromName(const QString &name)
{
    if (name == QLatin1String("approve"))
        return Mode::Approve;
    if (name == QLatin1String("decline"))
        return Mode::Decline;
    if (name == QLatin1String("timeout"))
        return Mode::Timeout;
    if (name == QLatin1String("garbled"))
        return Mode::Garbled;
    if (name == QLatin1String("malformed"))
        return Mode::Malformed;
    if (name == QLatin1String("drop"))
        return Mode::Drop;
    return std::nullopt;
}

void TerminalSimulator::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A line may arrive in several reads, so the buffer must outlive each call; the lambda's
    // shared pointer keeps it for as long as the connection exists.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) {
            // The limit applies only while no newline has come, and stops a client that never ends
            // its line from growing the buffer without bound.
            if (buffer->size() > maxRequestBytes)
                socket->abort();
            return;
        }
        const QByteArray line = buffer->left(end);
        buffer->clear();
        answer(socket, line);
    });
}

void TerminalSimulator::answer(QLocalSocket *socket, const QByteArray &line)
{
    // A line that is not a JSON object gives an empty object, so the command is empty and purchase
    // is false; reply() then treats it as unreadable.
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    const QString command = request.value(QStringLiteral("arguments")).toObject().value(QStringLiteral("command")).toString();
    const bool purchase = request.value(QStringLiteral("method")).toString() == QLatin1String("purchase");
    // Recorded before the mode is looked at, so commands that get no answer are listed too.
    _commands << command;
    emit commandReceived(command);

    switch (_mode) {
    case Mode::Timeout:
        return;
    case Mode::Drop:
        socket->disconnectFromServer();
        return;
    default:
        break;
    }
    // Built before the wait, so the last references are already updated while the answer is
    // pending, and a mode change during the delay does not alter it.
    const QByteArray bytes = reply(command, purchase);
    // The client may hang up during the delay and the socket be deleted; the guarded pointer then
    // turns null instead of dangling.
    QPointer<QLocalSocket> target(socket);
    QTimer::singleShot(_delayMs, this, [this, target, bytes] {
        if (target && target->state() == QLocalSocket::ConnectedState) {
            target->write(bytes);
            target->flush();
        }
        emit answered();
    });
}

QByteArray TerminalSimulator::reply(const QString &command, bool purchase)
{
    QJsonObject reply;
    switch (_mode) {
    case Mode::Garbled: {
        static const char garbage[] = "\x02\xff\xfe trxRrn=??;rspCode=0\x00\x00 {[\n";
        // The length comes from the array because the data contains zero bytes, at which a plain C
        // string would end. The 1 subtracted is the terminating zero.
        return QByteArray(garbage, sizeof garbage - 1);
    }
    case Mode::Malformed:
        reply.insert(QStringLiteral("trxRrn"), QStringLiteral("000000000001"));
        reply.insert(QStringLiteral("authCode"), QJsonArray{999, -1});
        reply.insert(QStringLiteral("rspCode"), QStringLiteral("000"));
        reply.insert(QStringLiteral("terminalId"), terminalId);
        break;
    default: {
        // A real terminal refuses a command it cannot read with "Format error".
        static const QRegularExpression valid(QStringLiteral("^[0-9]{3,12};1;1!$"));
        // "1250;1;1!" is readable; "12;1;1!" is not, because the first number needs 3 to 12
        // digits.
        const bool readable = purchase && valid.match(command).hasMatch();
        // A code set by the caller replaces the default of either mode, but an unreadable command
        // overrides both with 904.
        QString code = !_code.isEmpty() ? _code : _mode == Mode::Approve ? QStringLiteral("000") : QStringLiteral("100");
        if (!readable)
            code = QStringLiteral("904");
        // Counts declined and refused commands as well, so each of these replies has its own
        // reference: the first is 240000000001.
        ++_sequence;
        const QString rrn = QStringLiteral("%1").arg(240000000000LL + _sequence, 12, 10, QLatin1Char('0'));
        // Only a readable command in Approve mode gets an approval code. The fresh one stays
        // between 100000 and 999999; for sequence 1 it is 100000 + 7919 = 107919.
        const QString auth = _mode != Mode::Approve || !readable ? QString()
                             : !_authCode.isEmpty()                  ? _authCode
                                 : QStringLiteral("%1").arg(100000 + (_sequence * 7919) % 900000, 6, 10, QLatin1Char('0'));
        // Declines and refusals leave the references of the last approval in place, and their
        // "authCode" goes out as an empty list.
        if (!auth.isEmpty()) {
            _lastAuthCode = auth;
            _lastRrn = rrn;
        }
        reply.insert(QStringLiteral("trxRrn"), bytes(rrn));
        reply.insert(QStringLiteral("authCode"), bytes(auth));
        reply.insert(QStringLiteral("rspCode"), bytes(code));
        reply.insert(QStringLiteral("terminalId"), bytes(terminalId));
        break;
    }
    }
    // Compact JSON contains no line breaks, so the added newline is the one that ends the reply.
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}
