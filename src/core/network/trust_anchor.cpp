/*
 * Picks the TLS set-up for a connection by the host it goes to. The certificate file and the two
 * back office addresses are read once into a value, whose constructor prepares the pinned
 * configuration. Later look-ups only compare host names, so changed settings count only in a newly
 * built anchor.
 */
#include "core/network/trust_anchor.h"

#include <QFile>
#include <QUrl>

#include "base/app_settings.h"
#include "base/log.h"

namespace {

QString hostOf(const QString &address)
{
    return QUrl(address).host().toLower();
}

} // namespace

TrustAnchor::TrustAnchor() : TrustAnchor(QList<QSslCertificate>{}) {}

TrustAnchor::TrustAnchor(QList<QSslCertificate> certificates, QStringList ownHosts)
    : _certificates(std::move(certificates)), _ownHosts(std::move(ownHosts)), _backOffice(QSslConfiguration::defaultConfiguration())
{
    // Reads the member, not the parameter, which the initialiser list has already moved from.
    _backOffice.setCaCertificates(_certificates); // also turns off on-demand loading of system roots
    _backOffice.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

TrustAnchor TrustAnchor::fromSettings()
{
    // A missing or unreadable file leaves an empty list: every call then
    // fails the handshake; nothing falls back to the system's roots.
    QList<QSslCertificate> anchors;
    QFile pem(AppSettings::current().certificatePath());
    if (pem.open(QIODevice::ReadOnly))
        anchors = QSslCertificate::fromData(pem.readAll(), QSsl::Pem);
    if (anchors.isEmpty())
        qCWarning(lcNetwork).noquote()
            << (pem.fileName().isEmpty()
                    ? QStringLiteral("no server certificate is configured (\"certificate\" in the settings or "
                                     "ZORVI_CERTIFICATE); every call will fail")
                    : QStringLiteral("no usable server certificate in %1; every call will fail").arg(pem.fileName()));
    const AppSettings &settings = AppSettings::current();
    return TrustAnchor(std::move(anchors), {hostOf(settings.apiServer), hostOf(settings.webBase)});
}

QSslConfiguration TrustAnchor::sslConfigurationFor(const QUrl &url) const
{
    const QString host = url.host().toLower();
    if (_ownHosts.contains(host))
        return _backOffice;
    QSslConfiguration other = QSslConfiguration::defaultConfiguration();
    // Set explicitly, so the peer is verified even if the process-wide default configuration was
    // changed.
    other.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return other;
}
