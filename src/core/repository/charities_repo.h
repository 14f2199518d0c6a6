#pragma once

#include <QFuture>
#include <QList>
#include <optional>

#include "core/model/charity.h"

class LocalStore;
class Session;

// Loads the donation targets from the back office and keeps them for the
// process and in the local store under "charities" (a JSON array text).
class CharitiesRepo
{
public:
    static inline const QString path = QStringLiteral("/api/charities-selection");

    // GET "/api/charities-selection". Status 200: the body's "charities"
    // (absent gives an empty list) become `charities()` and are stored.
    // Another status: an empty list, and neither the held list nor the store
    // changes. A failed request, or a 200 body that is not an object or
    // holds an unreadable charity, fails the future and changes nothing. A
    // reply arriving once `owner` (the session when none) is gone changes
    // nothing either (a sign-out: another site may hold the store by then).
    static QFuture<QList<Charity>> getCharities(Session &session, QObject *owner = nullptr);

    // The stored list; none when it is absent or empty (the held list is
    // then left as it is). A stored value that cannot be read throws
    // DataFormatError and changes nothing.
    static std::optional<QList<Charity>> getCachedCharities(LocalStore &store);

    // The process-wide list, empty at start.
    static const QList<Charity> &charities();
    // Empties the held list (a new session in tests).
    static void reset();

private:
    static bool saveCharities(LocalStore &store);
};
