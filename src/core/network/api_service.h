#pragma once

#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include "core/network/api_exception.h"
#include "core/network/api_reply.h"

class QNetworkAccessManager;
class AuthRepository;

// The one client of the back office's REST API. Every call carries the bearer
// token and the language current at its start, trusts only the certificate(s)
// of the configured certificate file, and completes on the UI event loop.
//
// Status rules: GET fails on 401 and 403; POST fails on 401; update and
// delete return every status. GET/POST failures are ApiException ("Connection
// TimeOut" when no connection was made within the connect time-out); update
// and delete pass the transport's TransportException on unchanged.
class ApiService
{
public:
    using Json = nlohmann::ordered_json;

    // Builds the client and installs the trust anchor from the settings'
    // certificate file before any request can be sent. Safe to call again
    // (tests re-initialise after changing settings).
    static void init();
    static void init(AuthRepository *authRepository);
    static bool isInitialised();

    static QFuture<ApiReply> getApi(const QString &url, const QUrlQuery &params = {});
    static QFuture<ApiReply> postApi(const QString &url, const Json &body);
    // POST with "_method=put": the back office's update verb.
    static QFuture<ApiReply> putApi(const QString &url, const Json &body = Json::object());
    static QFuture<ApiReply> deleteApi(const QString &url);

    // The trust anchors loaded by init (empty when the file was missing or broken).
    static QList<QSslCertificate> trustedCertificates();

private:
    enum class Verb { Get, Post, Put, Delete };
    static QFuture<ApiReply> send(Verb verb, const QString &url, const QUrlQuery &params, const QByteArray &body);
    static void authorize();
};
