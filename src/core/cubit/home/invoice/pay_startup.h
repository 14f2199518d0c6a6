#pragma once

#include <QFuture>
#include <optional>

#include "core/model/charity.h"
#include "core/model/init/init.h"

class PayCubit;
class PayHost;
class QWidget;
class Session;

// The pay dialog's start-up data: the store's data from the back office
// (or its stored copy when the back office cannot serve), the invoice number
// it reports, the slide images and the donation targets. Part of PayCubit,
// whose getInitData, loadInitData, init, applyStartupData and getCharities
// say what each promises. It keeps the donation targets and the last load's
// error; the start-up data it hands to the holder.
class PayStartup
{
public:
    // `pay` is read through its public face and bounds the replies' lifetime.
    PayStartup(PayCubit &pay, PayHost &host, Session &session) : _pay(pay), _host(host), _session(session) {}

    QFuture<void> getInitData();
    QFuture<void> loadInitData(bool same);
    QFuture<void> init(const QWidget *context, bool loadInitData, bool same);
    QFuture<void> applyStartupData(bool storedCharities);
    QFuture<void> getCharities();

    const QString &errorMessage() const { return _errorMessage; }
    const std::optional<QList<Charity>> &charities() const { return _charities; }

private:
    void applyServerInit(const Init &init);
    // getInitData, with the stored copy to fall back on when the back office cannot serve.
    QFuture<void> fetchInitData(std::optional<Init> fallback);
    std::optional<Init> cachedInitData(bool same) const;
    void storeInvoiceNumber(const QString &serverNumber);
    void storeSlider();

    PayCubit &_pay;
    PayHost &_host;
    Session &_session;
    QString _errorMessage;
    std::optional<QList<Charity>> _charities;
};
