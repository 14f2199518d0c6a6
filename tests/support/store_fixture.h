#pragma once

#include <QSqlDatabase>
#include <QString>

#include "core/repository/local_store.h"
#include "core/session/session.h"

// The local store the code under test is handed, and a session over it,
// both the test's own: the test fills and reads that store through this
// object, and can hand the code a second store beside it, or one that
// fails. The store is closed until the test opens it (store.init(file) or
// store.open(file)); it closes when the fixture goes.
class StoreFixture
{
    QString _connectionName = nextConnectionName(); // first: the store is named by it

public:
    StoreFixture() = default;
    StoreFixture(const StoreFixture &) = delete;
    StoreFixture &operator=(const StoreFixture &) = delete;

    // The store's SQL connection, for a test that reads or damages its
    // tables beside it; invalid while the store is closed.
    QSqlDatabase connection() const { return QSqlDatabase::database(_connectionName, false); }

    LocalStore store{_connectionName};
    Session session{store};

private:
    static QString nextConnectionName()
    {
        static int made = 0;
        return QStringLiteral("test_store_%1").arg(++made);
    }
};
