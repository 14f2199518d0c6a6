#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <stdexcept>

#include "core/model/init/init.h"
#include "core/network/api_reply.h"
#include "core/session/session.h"

// The back office refused the start-up data (a status of 300 or more).
class InitLoadError : public std::runtime_error
{
public:
    InitLoadError(const std::string &what, int status, QString serverMessage)
        : std::runtime_error(what), _status(status), _serverMessage(std::move(serverMessage))
    {
    }
    int status() const { return _status; }
    // The back office's own "message", or empty.
    const QString &serverMessage() const { return _serverMessage; }

private:
    int _status;
    QString _serverMessage;
};

// Fetches the store's start-up data and keeps it under "initData_data".
// The cached copy carries the cashier's rights, so it is handed back only
// to the user whose load wrote it ("initData_user").
class InitDataRepository
{
public:
    // The cache is the session's store; "the signed-in user" is its user.
    explicit InitDataRepository(Session &session) : _session(&session) {}

    static inline const QString cacheKey = QStringLiteral("initData_data");
    static inline const QString cacheOwnerKey = QStringLiteral("initData_user");

    // GET "/app/init-data".
    QFuture<ApiReply> getInit();
    // The record of a reply: InitLoadError for a status of 300 or more,
    // DataFormatError for a body that is not a whole start-up record.
    static Init readReply(const ApiReply &reply);

    // Stores the record for the given user and remembers it. Throws
    // StorageError when a write does not reach the disk.
    void saveInit(const Init &init, const std::optional<qint64> &ownerUserId);
    // The cached record when it was written for this user, else none. A
    // cached text that is not a JSON object throws DataFormatError; it stays stored.
    std::optional<Init> getCachedInit(const std::optional<qint64> &userId);
    // The same for the signed-in user.
    std::optional<Init> getCachedInit();
    const std::optional<Init> &init() const { return _init; }

private:
    Session *_session;
    std::optional<Init> _init;
};
