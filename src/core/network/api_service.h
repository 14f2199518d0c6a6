#pragma once

#include <QFuture>
#include <functional>
#include <QString>
#include <QUrlQuery>
#include "base/json_value.h"
#include <memory>
#include <optional>

#include "core/network/api_exception.h"
#include "core/network/api_reply.h"
#include "core/network/trust_anchor.h"

class QNetworkAccessManager;
class Session;

// A client of the back office's REST API. Every call carries the bearer
// token and the language current at its start, trusts only the certificate(s)
// of the configured certificate file, and completes on the UI event loop.
// Each client holds its own server address, connections, token source,
// language, trust anchor and refusal handler: two clients in one process
// (two back offices in a test) never share a connection, a token or an
// address. The program makes one at start and its session hands it out
// (`Session::api()`); code with no session is handed the client by its caller.
// Callers pass the endpoint's path ("/app/..."); the client puts its server
// address before it.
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
class ApiClient
{
public:
    // Where each call's bearer token comes from, read when the call starts;
    // none sends "null".
    using TokenProvider = std::function<std::optional<QString>()>;

    ApiClient();
    // Calls still open end as "Cancelled" failures.
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // Starts the client: tokens from `tokens`, the "lang" header from the
    // session's language, and the server address and the trust anchor (the
    // certificate file) from the settings as they are now, installed before
    // any request can be sent; the client keeps them until started again.
    // Until then every call fails and the back office's hosts are trusted by
    // nothing. Safe to call again (tests start it again after changing
    // settings).
    void start(TokenProvider tokens, Session &session);
    bool isStarted() const;

    // The back office this client calls ("https://host:port", no trailing
    // "/"), read by start; empty before.
    const QString &server() const;
    // The address of a path on this client's server; a whole address ("https://...",
    // a test's other server) is returned as it is.
    QString url(const QString &pathOrAddress) const;

    // Each takes a path on this client's server, or a whole address (see url).
    QFuture<ApiReply> get(const QString &path, const QUrlQuery &params = {});
    QFuture<ApiReply> post(const QString &path, const Json &body);
    // POST with "_method=put": the back office's update verb.
    QFuture<ApiReply> put(const QString &path, const Json &body = Json::object());
    QFuture<ApiReply> remove(const QString &path);

    // The trust anchor read by start (trusting nothing before, or when the
    // file was missing or broken): what the realtime channel, the picture
    // cache and the logo download are given.
    const TrustAnchor &trust() const;

    // Called (on the UI loop, after the call's own failure) whenever the back
    // office answers 401 to a call of this client that carried a token: the
    // session it gave has ended. None: nothing happens beyond the failure.
    void setSessionRefusedHandler(std::function<void()> handler);

    struct State;

private:
    enum class Verb { Get, Post, Put, Delete };
    QFuture<ApiReply> send(Verb verb, const QString &url, const QUrlQuery &params, const QByteArray &body);

    // Shared with the calls in flight, so a reply that lands after the
    // client is gone finds its bookkeeping still there.
    std::shared_ptr<State> _state;
};

// The REST client's pure helpers: they read nothing but their arguments.
// Calls go through an ApiClient its owner hands out.
class ApiService
{
public:
    // Why a server address cannot be used, or none: it must be an https
    // address with a host.
    static std::optional<QString> serverAddressProblem(const QString &address);

    // Adds a text typed by the cashier to a query as it is: "%25" or "+"
    // arrive as typed, not decoded.
    static void addLiteralQueryItem(QUrlQuery &query, const QString &key, const QString &value);

    // The "lang" header's value for a language code: "ar" or "en" only.
    static QString headerLanguage(const QString &code);
};
