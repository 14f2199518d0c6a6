#pragma once

#include <QFuture>
#include <functional>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QSslConfiguration>
#include <QUrlQuery>
#include "base/json_value.h"
#include <optional>

#include "core/network/api_exception.h"
#include "core/network/api_reply.h"

class QNetworkAccessManager;
class QUrl;
class Session;

// The one client of the back office's REST API. Every call carries the bearer
// token and the language current at its start, trusts only the certificate(s)
// of the configured certificate file, and completes on the UI event loop.
//
// Status rules: GET fails on 401 and 403; POST fails on 401; update and
// delete return every status. GET/POST failures are ApiException ("Connection
// TimeOut" when no connection was made within the connect time-out); update
// and delete pass the transport's TransportException on unchanged.
//
// Only https addresses are called. A body is sent once: after a dropped
// connection Qt does not post it again by itself (the body cannot be
// rewound), and after any transport failure the next call opens a fresh
// connection instead of waiting on one that stalled.
class ApiService
{
public:
    // Where each call's bearer token comes from, read when the call starts;
    // none sends "null".
    using TokenProvider = std::function<std::optional<QString>()>;
    // Starts the client: tokens from `tokens`, the "lang" header from the
    // session's language, and the trust anchor from the settings'
    // certificate file, installed before any request can be sent. Until then
    // every call fails and the back office's hosts are trusted by nothing.
    // Safe to call again (tests start it again after changing settings).
    static void init(TokenProvider tokens, Session &session);
    static bool isInitialised();
    // Loads the trust anchor from the settings' certificate file without
    // starting the client (init does it too): the customer display fetches
    // the back office's pictures but sends no call.
    static void installTrust();

    static QFuture<ApiReply> getApi(const QString &url, const QUrlQuery &params = {});
    static QFuture<ApiReply> postApi(const QString &url, const Json &body);
    // POST with "_method=put": the back office's update verb.
    static QFuture<ApiReply> putApi(const QString &url, const Json &body = Json::object());
    static QFuture<ApiReply> deleteApi(const QString &url);

    // The trust anchors loaded by init (empty when the file was missing or broken).
    static QList<QSslCertificate> trustedCertificates();

    // The TLS set-up for a picture or logo address: the back office's own
    // host (the server or web base address) trusts only the configured
    // anchors; any other https host is checked against the system's roots
    // and its name, as a browser would.
    static QSslConfiguration sslConfigurationFor(const QUrl &url);

    // Why the configured server address cannot be used, or none: it must be
    // an https address with a host.
    static std::optional<QString> serverAddressProblem();

    // Adds a text typed by the cashier to a query as it is: "%25" or "+"
    // arrive as typed, not decoded.
    static void addLiteralQueryItem(QUrlQuery &query, const QString &key, const QString &value);

    // The "lang" header's value for a language code: "ar" or "en" only.
    static QString headerLanguage(const QString &code);

    // Called (on the UI loop, after the call's own failure) whenever the back
    // office answers 401 to a call that carried a token: the session it
    // gave has ended. None: nothing happens beyond the call's failure.
    static void setSessionRefusedHandler(std::function<void()> handler);

private:
    static void start(TokenProvider tokens, Session *session);
    enum class Verb { Get, Post, Put, Delete };
    static QFuture<ApiReply> send(Verb verb, const QString &url, const QUrlQuery &params, const QByteArray &body);
    // Drops the connections of the current manager: later calls use a new
    // one, while calls still running on the old one finish there.
    static void renewConnections();
};
