#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/model/init/init.h"
#include "core/model/user_model.h"
#include "core/repository/local_store.h"
#include "core/session/clock.h"
#include "core/session/session_runs.h"

class ApiClient;

// What the program knows of the session it runs: the language and theme
// chosen, the signed-in user, the store's start-up data, the local store
// and the clock. The program makes one at start (src/app) and hands it to
// the holders and repositories it builds; they take it by constructor, so a
// class that reads the user, the start-up data, the store or the time says
// so in its constructor, and a test can give it its own clock.
//
// The customer-display process sets none of the values.
class Session
{
public:
    // A session over the process's default store (AppLocalStorage), as tests use it.
    Session();
    // A session over `store`, which the caller keeps alive while the session lives.
    explicit Session(LocalStore &store);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The session installed by the program, else one made on first use
    // (tests and tools that do not make their own).
    static Session &process();
    // Makes `session` the process's session (null: back to the one made on
    // first use). The caller keeps it alive while installed.
    static void install(Session *session);

    // "ar" or "en" once chosen; before that the platform locale's two letters.
    QString language;
    // "Dark Theme" or "Light Theme".
    QString themeName;
    // Whether the last sign-in belongs to the same store site as the one before.
    bool sameSite = false;
    // The signed-in session (restored at start, replaced at sign-in); sign-out
    // leaves it until the next sign-in.
    std::optional<UserModel> user;

    bool arabic() const { return language == QLatin1String("ar"); }
    // The signed-in user's id and open shift, when known.
    std::optional<qint64> userId() const;
    std::optional<qint64> shiftId() const;

    // The start-up data in force, once a load succeeded (sign-out clears it).
    const std::optional<Init> &init() const { return _init; }
    // The start-up data's "zatca_phase_2"; false while none is loaded.
    bool zatcaPhase2() const { return _init && _init->zatcaPhase2; }
    void setInit(std::optional<Init> init) { _init = std::move(init); }
    // The cashier's rights in force: while no start-up data is loaded every
    // right is refused.
    UserSettings rights() const;

    LocalStore &store() { return *_store; }

    // The session's work that runs one at a time (uploads, synchronisation,
    // shift requests), whichever repository starts it.
    SessionRuns &runs() { return _runs; }

    // The REST client the session's calls go through: the one the program
    // gave it (setApi), else one of the session's own (a test's session;
    // not started until the test starts it).
    ApiClient &api() const;
    // The caller keeps `client` alive while the session uses it.
    void setApi(ApiClient &client) { _api = &client; }

    // What work that reads or writes the session and has no holder of its
    // own (a repository's steps) is attached to: a reply that arrives after
    // the session is gone runs nothing of that work (see whileAlive).
    QObject *context() const { return _context.get(); }

    const Clock &clock() const { return *_clock; }
    // Replaces the clock (null: the machine's again). The caller keeps it
    // alive while it is in use.
    void setClock(const Clock *clock);

private:
    std::unique_ptr<QObject> _context = std::make_unique<QObject>();
    std::optional<Init> _init;
    SessionRuns _runs;
    LocalStore *_store;
    ApiClient *_api = nullptr;
    mutable std::unique_ptr<ApiClient> _ownApi; // made when first asked for
    SystemClock _systemClock;
    const Clock *_clock = &_systemClock;
};
