#pragma once

#include <QFuture>
#include <QString>
#include <optional>

// Keeps the sign-in token and the first-run flag. The token lives only in the
// platform's credential store (under "Token") and in memory for this run;
// where no credential store answers, it is kept in memory only, and the
// cashier signs in again at the next start. It is never logged or written in
// the clear.
class AuthRepository
{
public:
    static inline const QString tokenKey = QStringLiteral("Token");
    static inline const QString firstTimeKey = QStringLiteral("FirstTime");

    // The token of this run, or none (the REST client then sends "null").
    std::optional<QString> getToken() const;
    // Reads the token from the credential store into memory (start-up).
    QFuture<void> loadToken();
    // Replaces the token in memory and in the credential store.
    QFuture<void> setToken(const QString &token);
    // Forgets the token in memory and removes it from the credential store.
    QFuture<void> removeToken();

    bool isFirstTime() const;
    void setFirstTime(bool value);
};
