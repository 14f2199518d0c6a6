/*
 * Turns the process environment into the program's settings, so that the code under test talks to
 * an in-process back office and keeps its data in a temporary folder. The server starts first,
 * because the addresses and ports exported afterwards are read from it. The settings are reloaded
 * once the variables stand, and a REST client is started after that, in a separate call.
 */
#include "test_support.h"

#include <csignal>
#include <sys/types.h>

#include <QBuffer>
#include <QDir>

#include "realtime_server.h"

#include <QTcpSocket>

#include "core/network/api_service.h"
#include "core/repository/auth_repository.h"
#include "core/session/session.h"
#include "base/app_settings.h"

void startRestClient(Session &session, ApiClient::TokenProvider tokens)
{
    // The default provider looks the stored token up each time it is called, not once here.
    if (!tokens)
        tokens = [] { return AuthRepository().getToken(); };
    session.api().start(std::move(tokens), session);
}

void useFreshDataDir(const QString &path)
{
    qputenv("ZORVI_DATA_DIR", path.toUtf8());
    AppSettings::reload();
}

BackOfficeFixture::BackOfficeFixture(int realtimePort)
    : _backOffice(std::make_unique<BackOffice>())
{
    if (!_backOffice->start(0, realtimePort))
        qFatal("the test back office could not start");
    _dataPath = _dataDir.path();
    // The test authority is trusted only because the tests say so.
    if (!qEnvironmentVariableIsSet("ZORVI_CERTIFICATE"))
        qputenv("ZORVI_CERTIFICATE", QDir(BackOffice::dataDir() + "/../certs").absoluteFilePath("ca.pem").toUtf8());
    qputenv("ZORVI_API_SERVER", _backOffice->url().toUtf8());
    qputenv("ZORVI_WEB_BASE", _backOffice->url().toUtf8());
    if (_backOffice->realtime()) {
        qputenv("ZORVI_REALTIME_PORT", QByteArray::number(_backOffice->realtime()->port()));
    } else {
        // No realtime server: the program's channel goes to a port this
        // fixture holds closed (bound, never listening), never to the
        // default port where another program may listen.
        _closedPort = std::make_unique<QTcpSocket>();
        // Port 0 lets the system pick a free port; localPort() then tells which one it was.
        if (!_closedPort->bind(QHostAddress::LocalHost, 0))
            qFatal("no loopback port to hold closed");
        qputenv("ZORVI_REALTIME_PORT", QByteArray::number(_closedPort->localPort()));
    }
    // Comes last, because the reload inside it has to see the variables set above.
    useFreshDataDir(_dataPath);
}

BackOfficeFixture::~BackOfficeFixture() = default;

QString BackOfficeFixture::url(const QString &path) const
{
    return _backOffice->url() + path;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

bool killChild(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}
