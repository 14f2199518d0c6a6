#pragma once

#include <QDir>

#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "core/repository/auth_repository.h"
#include "core/session/session.h"
#include "store_fixture.h"
#include "test_support.h"

// The test back office over real TLS, a signed-in token, a fresh local
// store in the test's own data folder and the session the tested code is
// handed (in English); one per test function.
class RepositoryFixture : public StoreFixture
{
public:
    void start()
    {
        session.language = QStringLiteral("en");
        bo = std::make_unique<BackOfficeFixture>();
        await(auth.setToken(bo->backOffice().issueToken(1)));
        startRestClient(session, auth.tokens());
        store.init(storeFile());
    }
    // As start(), with the till's connection up (wired), for the holders
    // and screens that act only when online.
    void startOnline()
    {
        start();
        connectivity().handleChange(MyConnectivity::Kind::Ethernet);
    }
    void stop()
    {
        store.close();
        bo.reset();
    }

    QString storeFile() const { return QDir(bo->dataDir()).filePath(QStringLiteral("store.sqlite")); }
    BackOffice &backOffice() { return bo->backOffice(); }
    BackOffice *operator->() { return &bo->backOffice(); }

    // Answers the next request to the path with this status and body.
    void answerNext(const QString &method, const QString &path, int status, const Json &body, int skip = 0)
    {
        BackOffice::Fault fault;
        fault.kind = BackOffice::Fault::Kind::Status;
        fault.status = status;
        fault.body = body;
        bo->backOffice().failNext(method, path, fault, 1, skip);
    }

private:
    std::unique_ptr<BackOfficeFixture> bo;
    AuthRepository auth;
};

// Text of the failure a future ended with, or "" when it gave a result.
template <typename T>
QString failureOf(QFuture<T> future)
{
    try {
        await(future);
        return {};
    } catch (...) {
        return errorText(std::current_exception());
    }
}
