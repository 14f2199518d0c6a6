#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/model/charity.h"

class LocalStore;
class Session;

// Loads the donation targets from the back office and keeps them in the
// local store under "charities" (a JSON array text).
class CharitiesRepo
{
public:
    static inline const QString path = QStringLiteral("/api/charities-selection");

    // GET "/api/charities-selection". Status 200: the body's "charities"
    // (absent gives an empty list) are returned and stored. Another status:
    // an empty list, and the store does not change. A failed request, or a
    // 200 body that is not an object or holds an unreadable charity, fails
    // the future and changes nothing. A reply arriving once `owner` (the
    // session when none) is gone changes nothing either (a sign-out: another
    // site may hold the store by then).
    static QFuture<QList<Charity>> getCharities(Session &session, QObject *owner = nullptr);

    // The stored list; none when it is absent or empty. A stored value that
    // cannot be read throws DataFormatError and changes nothing.
    static std::optional<QList<Charity>> getCachedCharities(LocalStore &store);

private:
    static bool saveCharities(LocalStore &store, const QList<Charity> &charities);
};
