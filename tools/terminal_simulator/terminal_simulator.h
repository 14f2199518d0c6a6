#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalSocket;

// A card terminal's driver stand-in on a local socket, speaking the client's
// line protocol: one JSON request line {"method":"purchase","arguments":
// {"command":"1250;1;1!"}}, one JSON reply line whose "trxRrn", "authCode",
// "rspCode" and "terminalId" are lists of byte values.
class TerminalSimulator : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Approve,   // answers the code (default "000") with fresh references
        Decline,   // answers the code (default "100") without an approval code
        Timeout,   // reads the command and never answers
        Garbled,   // answers a line of bytes that is not JSON
        Malformed, // answers JSON whose fields are not byte lists
        Drop,      // reads the command and hangs up
    };

    static inline const QString terminalId = QStringLiteral("ZSIM0001");

    explicit TerminalSimulator(QObject *parent = nullptr);

    // Listens on a path or a server name, readable by this user only.
    bool listen(const QString &name);
    QString serverName() const { return _server.fullServerName(); }

    void setMode(Mode mode, const QString &code = {});
    // Waits this long before answering (a customer slow with the PIN).
    void setDelay(int ms) { _delayMs = ms; }
    // The approval code of the next approvals, as bytes (a faulty or hostile
    // terminal: control bytes, markup); empty: a fresh six-digit code.
    void setAuthCode(const QString &code) { _authCode = code; }
    Mode mode() const { return _mode; }
    static std::optional<Mode> modeFromName(const QString &name);

    // The command texts received, oldest first.
    const QStringList &commands() const { return _commands; }
    // The references of the last approval sent.
    const QString &lastAuthCode() const { return _lastAuthCode; }
    const QString &lastRrn() const { return _lastRrn; }

signals:
    void commandReceived(const QString &command);
    // An answer line was written (or the connection it was for had gone).
    void answered();

private:
    void serve(QLocalSocket *socket);
    void answer(QLocalSocket *socket, const QByteArray &line);
    QByteArray reply(const QString &command, bool purchase);

    QLocalServer _server;
    Mode _mode = Mode::Approve;
    QString _code;
    QStringList _commands;
    QString _lastAuthCode;
    QString _lastRrn;
    int _sequence = 0;
    int _delayMs = 0;
    QString _authCode;
};
