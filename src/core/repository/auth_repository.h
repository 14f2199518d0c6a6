#pragma once

#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

#include "core/repository/storage_keys.h"

class LocalStore;

// Keeps the sign-in token and the first-run flag. The token lives only in the
// platform's credential store (service "zorvi-pos", key "Token") and in memory
// for this run, shared by every AuthRepository of the process; where no
// credential store answers, it is kept in memory only, and the cashier signs
// in again at the next start. It is never logged or written in the clear.
class AuthRepository
{
public:
    static inline const QString serviceName = QStringLiteral("zorvi-pos");
    static inline const QString tokenKey = StorageKeys::token;
    static inline const QString firstTimeKey = StorageKeys::firstTime;

    // The token of this run, or none (the REST client then sends "null").
    std::optional<QString> getToken() const;
    // getToken() for the REST client (ApiClient::start); this repository
    // outlives the client's use of it.
    std::function<std::optional<QString>()> tokens() const
    {
        return [this] { return getToken(); };
    }
    // Reads the token from the credential store into memory (start-up).
    // Completes when the credential store has answered; a token set or
    // removed meanwhile is not overwritten by the late answer.
    QFuture<void> loadToken();
    // Replaces the token in memory at once and in the credential store;
    // completes when the credential store has answered (also when it failed:
    // the token is then kept for this run only).
    QFuture<void> setToken(const QString &token);
    // Forgets the token in memory at once and removes it from the credential
    // store; completes when the credential store has answered.
    QFuture<void> removeToken();
    // Whether the credential store has the token of this run (false while a
    // write is pending, after a failed write and after removal). A token that
    // only lives in memory is lost at exit: the next start must sign in again.
    bool isTokenStored() const;

    // "FirstTime"; true when absent (and when the stored value is unreadable,
    // so the cashier signs in again rather than being let through).
    static bool isFirstTime(LocalStore &store);
    static void setFirstTime(LocalStore &store, bool value);
};
