#pragma once

#include <QFuture>
#include <QTest>
#include <string>

#include "../expenses/expenses_fixture.h"
#include "core/cubit/cubit.h"
#include "core/network/my_connectivity.h"

// What the customer and product form tests share: the TLS back office of
// ExpensesFixture, started for each test with the machine online.

// A JSON value as its text, for comparisons that print both sides.
inline QString dumped(const Json &j)
{
    return QString::fromStdString(j.dump());
}

inline void setOnline(bool online)
{
    connectivity().handleChange(online ? MyConnectivity::Kind::Ethernet : MyConnectivity::Kind::None);
}

// Waits for a save, then for the form to leave its `loading` state.
inline bool saveEnds(const Cubit &form, QFuture<void> save, const QString &loading)
{
    await(save);
    return QTest::qWaitFor([&] { return form.state() != loading; }, 15000);
}

class EntryFormFixture : public ExpensesFixture
{
public:
    void start()
    {
        ExpensesFixture::start();
        setOnline(true);
    }
    void stop()
    {
        setOnline(true);
        ExpensesFixture::stop();
    }

    // The back office's record in `list` whose `key` holds `value`, or null.
    const Json *record(const QString &list, const char *key, const std::string &value)
    {
        for (const Json &r : backOffice().data(list))
            if (r.value(key, Json()) == value)
                return &r;
        return nullptr;
    }
};
