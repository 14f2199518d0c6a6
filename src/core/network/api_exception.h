#pragma once

#include <QException>
#include <QNetworkReply>
#include <QString>

// What ended a call without a usable reply.
enum class CallFailure {
    Connection,     // no connection (refused, unreachable, dropped) or none at all
    ConnectTimeout, // no connection in time
    ReceiveTimeout, // connected, but no reply in time
    BadCertificate,
    BadResponse,    // a reply that cannot be used (an unreadable, oversized body)
    Status,         // a status the call does not accept (status())
    Cancelled,
};

// A failed GET or POST, as the caller shows it: "Exception: " followed by the
// message ("Exception" alone when the transport gave none).
class ApiException : public QException
{
public:
    explicit ApiException(QString message, CallFailure kind = CallFailure::Connection, int status = 0)
        : _message(std::move(message)), _kind(kind), _status(status)
    {
    }

    const QString &message() const { return _message; }
    CallFailure kind() const { return _kind; }
    // The reply's status for CallFailure::Status, else 0.
    int status() const { return _status; }
    QString toString() const
    {
        return _message.isEmpty() ? QStringLiteral("Exception") : QStringLiteral("Exception: ") + _message;
    }
    const char *what() const noexcept override { return "ApiException"; }

    void raise() const override { throw *this; }
    ApiException *clone() const override { return new ApiException(*this); }

private:
    QString _message;
    CallFailure _kind;
    int _status;
};

// The transport's own error, as update and delete calls pass it on unchanged.
class TransportException : public QException
{
public:
    enum class Kind { ConnectTimeout, ReceiveTimeout, BadCertificate, BadResponse, Connection, Cancelled };

    TransportException(Kind kind, QNetworkReply::NetworkError code, QString message)
        : _kind(kind), _code(code), _message(std::move(message)) {}

    Kind kind() const { return _kind; }
    QNetworkReply::NetworkError code() const { return _code; }
    const QString &message() const { return _message; }
    QString toString() const { return _message; }
    const char *what() const noexcept override { return "TransportException"; }

    void raise() const override { throw *this; }
    TransportException *clone() const override { return new TransportException(*this); }

private:
    Kind _kind;
    QNetworkReply::NetworkError _code;
    QString _message;
};

// Gives the text a caller shows for any failure of an asynchronous call.
QString errorText(const std::exception_ptr &error);
