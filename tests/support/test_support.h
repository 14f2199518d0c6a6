#pragma once

#include <QFuture>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class QTcpSocket;

#include "awaiting.h"
#include "back_office.h"
#include "core/network/api_service.h"
#include "core/session/session.h"

// Waits on the event loop until the future is finished (or the limit passes,
// when one is given) and returns its result; a failed future rethrows its
// exception.
template <typename T>
T await(QFuture<T> future, int limitMs = -1)
{
    if (limitMs < 0)
        waitUntil([&] { return future.isFinished(); }, QStringLiteral("a future to finish"));
    else if (!QTest::qWaitFor([&] { return future.isFinished(); }, limitMs))
        throw std::runtime_error("future did not finish in time");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Runs the fake back office in-process on a free port and points the
// settings at it (a test then starts its session's REST client,
// startRestClient). Also gives the test its own data folder.
class BackOfficeFixture
{
public:
    explicit BackOfficeFixture(int realtimePort = -1);
    ~BackOfficeFixture();

    BackOffice &backOffice() { return *_backOffice; }
    BackOffice *operator->() { return _backOffice.get(); }
    QString url(const QString &path) const;
    const QString &dataDir() const { return _dataPath; }

private:
    std::unique_ptr<BackOffice> _backOffice;
    std::unique_ptr<QTcpSocket> _closedPort; // the realtime port when there is no realtime server
    QTemporaryDir _dataDir;
    QString _dataPath;
};

// Points the program's settings at a fresh data folder (no back office).
void useFreshDataDir(const QString &path);

// Starts the session's REST client (Session::api: the one the test gave it,
// else the session's own) with the settings as they are now (its trust
// anchor, read from the certificate file they name), tokens from `tokens`
// (none: the process's stored token) and the session's language. Again
// after changing the settings.
void startRestClient(Session &session, ApiClient::TokenProvider tokens = {});

// The picture as a PNG file's bytes.
QByteArray pngBytes(const QImage &image);

// SIGKILL to one child process. A process id of 0 or less is refused: a
// QProcess that has ended (on a busy machine, before the test got to kill
// it) reports 0, and kill(0) would kill the test's whole process group:
// ctest, the suite and the shell that started them.
bool killChild(qint64 pid);
