#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>

class QUrl;

// Whom the back office's hosts are trusted by: the certificate(s) of the
// settings' certificate file and nothing else, never the system's roots.
// A value: the REST client keeps the one it read at start, and hands it to
// the realtime channel, the picture cache and the logo download.
class TrustAnchor
{
public:
    // Trusts nothing: every connection to the back office fails its handshake.
    TrustAnchor();
    // `ownHosts`: the back office's hosts, which only these certificates vouch for.
    explicit TrustAnchor(QList<QSslCertificate> certificates, QStringList ownHosts = {});
    // Reads the settings' certificate file (a missing or broken one trusts
    // nothing, and the log says so) and the back office's hosts (the server
    // and web base addresses) as the settings name them now.
    static TrustAnchor fromSettings();

    const QList<QSslCertificate> &certificates() const { return _certificates; }
    // The TLS set-up for the back office's REST and realtime calls.
    const QSslConfiguration &backOffice() const { return _backOffice; }
    // The TLS set-up for a picture or logo address: the back office's own
    // hosts (those it was made with) trust only these anchors; any
    // other https host is checked against the system's roots and its name,
    // as a browser would.
    QSslConfiguration sslConfigurationFor(const QUrl &url) const;

private:
    QList<QSslCertificate> _certificates;
    QStringList _ownHosts; // lower case
    QSslConfiguration _backOffice;
};
