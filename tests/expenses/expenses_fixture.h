#pragma once

#include "core/session/session.h"
#include <QList>
#include <QPair>

#include "../repository/repository_fixture.h"
#include "core/utils/feedback_bridge.h"
#include "core/repository/init_data_repository.h"

// The TLS back office with a signed-in token, the demo store's start-up data
// in force, a cashier with an open shift, and what the cashier was shown
// (kind, text) recorded.
class ExpensesFixture : public RepositoryFixture
{
public:
    static constexpr qint64 shiftId = 41;

    void start()
    {
        RepositoryFixture::start();
        shown.clear();
        Feedback::setObserver([this](const QString &kind, const QString &text) { shown.append({kind, text}); });
        session.setInit(Init::fromJson(backOffice().data(QStringLiteral("init_data"))));
        UserModel cashier;
        cashier.storeId = 7;
        cashier.user = User{};
        cashier.user->shiftId = shiftId;
        session.user = cashier;
    }
    void stop()
    {
        Feedback::setObserver({});
        session.setInit(std::nullopt);
        session.user.reset();
        RepositoryFixture::stop();
    }
    // Drops the connection of the next requests to the path. The transport
    // resends once on a closed connection, so several are dropped: clear the
    // faults once the call has failed.
    void dropNext(const QString &method, const QString &path)
    {
        BackOffice::Fault fault;
        fault.kind = BackOffice::Fault::Kind::Drop;
        backOffice().failNext(method, path, fault, 5);
    }

    QList<QPair<QString, QString>> shown;
};
