#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <memory>

#include "core/helpers/geidea/card_terminal.h"
#include "core/helpers/geidea/terminal_error.h"

class QLocalSocket;

// A card terminal reached over a local socket (a path or a server name): the
// terminal simulator, or a driver process that owns the real device. One
// connection per call, one line each way, UTF-8 JSON:
//   request  {"method":"purchase","arguments":{"command":"1250;1;1!"}}\n
//   reply    {"trxRrn":[...],"authCode":[...],"rspCode":[...],"terminalId":[...]}\n
// A reply longer than maxReplyBytes, or one that is not a JSON object, is
// unreadable; a connection that closes before the line is dropped.
class LocalSocketCardTerminal : public QObject, public CardTerminal
{
    Q_OBJECT
public:
    static constexpr qsizetype maxReplyBytes = 64 * 1024;

    explicit LocalSocketCardTerminal(QString address, QObject *parent = nullptr);
    ~LocalSocketCardTerminal() override;

    QFuture<QVariantMap> invoke(const QString &method, const QVariantMap &arguments) override;
    void abort() override;

    const QString &address() const { return _address; }

private:
    void readReply();
    void fail(TerminalError::Kind kind);
    void finish();

    QString _address;
    QPointer<QLocalSocket> _socket;
    std::shared_ptr<QPromise<QVariantMap>> _promise;
    QByteArray _request;
    QByteArray _buffer;
    bool _connected = false;
};
