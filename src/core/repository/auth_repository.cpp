#include "core/repository/auth_repository.h"

#include "core/repository/local_store.h"
#include <QPromise>
#include <memory>
#include <utility>
#include <qt6keychain/keychain.h>

#include "base/log.h"

namespace {

struct TokenState
{
    std::optional<QString> token;
    // Whether the credential store holds `token` (confirmed by its answer).
    bool stored = false;
    // Raised by every set and remove, so a slow start-up read cannot bring
    // back a token that was replaced or removed while it was running.
    quint64 generation = 0;
};

TokenState &tokenState()
{
    static TokenState s;
    return s;
}

// Starts a credential-store job and completes the returned future once the
// job has finished and onFinished has seen it. The job deletes itself.
template <typename JobType, typename OnFinished>
QFuture<void> runJob(JobType *job, OnFinished onFinished)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a clear-text copy in a settings file
    job->setKey(AuthRepository::tokenKey);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [promise, onFinished](QKeychain::Job *finished) {
                         onFinished(*static_cast<JobType *>(finished));
                         promise->finish();
                     });
    job->start();
    return future;
}

// The error text names the failure only; it never carries the secret. Without
// a credential store every call fails the same way: warn once, then quietly.
void warnFailed(const char *what, const QKeychain::Job &job, const char *consequence)
{
    static bool warned = false;
    if (std::exchange(warned, true))
        qCDebug(lcStore).noquote() << "credential store" << what << "failed:" << job.errorString() << "-" << consequence;
    else
        qCWarning(lcStore).noquote() << "credential store" << what << "failed:" << job.errorString() << "-" << consequence;
}

} // namespace

std::optional<QString> AuthRepository::getToken() const
{
    return tokenState().token;
}

QFuture<void> AuthRepository::loadToken()
{
    const quint64 generation = tokenState().generation;
    return runJob(new QKeychain::ReadPasswordJob(serviceName), [generation](QKeychain::ReadPasswordJob &job) {
        auto &s = tokenState();
        if (s.generation != generation)
            return; // set or removed meanwhile: the newer value wins
        if (job.error() == QKeychain::NoError) {
            s.token = job.textData();
            s.stored = true;
        } else if (job.error() != QKeychain::EntryNotFound) {
            warnFailed("read", job, "no token from an earlier run");
        }
    });
}

QFuture<void> AuthRepository::setToken(const QString &token)
{
    auto &s = tokenState();
    s.token = token;
    s.stored = false;
    const quint64 generation = ++s.generation;
    auto *job = new QKeychain::WritePasswordJob(serviceName);
    job->setTextData(token);
    return runJob(job, [generation](QKeychain::WritePasswordJob &finished) {
        if (finished.error() != QKeychain::NoError) {
            warnFailed("write", finished, "the sign-in token is kept for this run only");
            return;
        }
        auto &state = tokenState();
        if (state.generation == generation)
            state.stored = true;
    });
}

QFuture<void> AuthRepository::removeToken()
{
    auto &s = tokenState();
    s.token.reset();
    s.stored = false;
    ++s.generation;
    return runJob(new QKeychain::DeletePasswordJob(serviceName), [](QKeychain::DeletePasswordJob &job) {
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            warnFailed("delete", job, "the token is forgotten for this run");
    });
}

bool AuthRepository::isTokenStored() const
{
    return tokenState().token && tokenState().stored;
}

bool AuthRepository::isFirstTime(LocalStore &store)
{
    try {
        return store.getBool(firstTimeKey, StorageKeys::Defaults::firstTime);
    } catch (const StorageError &) {
        qCWarning(lcStore) << "the stored first-run flag is not a boolean; treating this start as a first run";
        return true;
    }
}

void AuthRepository::setFirstTime(LocalStore &store, bool value)
{
    if (!store.saveData(firstTimeKey, value))
        qCWarning(lcStore) << "the first-run flag could not be stored";
}
