#pragma once

#include <QFuture>
#include <optional>

#include "core/model/init/init.h"

class PayCubit;
class QWidget;

// The pay dialog's start-up data: the store's data from the back office
// (or its stored copy when the back office cannot serve), the invoice number
// it reports, the slide images and the donation targets. Part of PayCubit,
// whose getInitData, loadInitData, init and getCharities say what each
// promises.
class PayStartup
{
public:
    explicit PayStartup(PayCubit &pay) : _pay(pay) {}

    QFuture<void> getInitData();
    QFuture<void> loadInitData(bool same);
    QFuture<void> init(const QWidget *context, bool loadInitData, bool same);
    QFuture<void> getCharities();

private:
    void applyServerInit(const Init &init);
    // getInitData, with the stored copy to fall back on when the back office cannot serve.
    QFuture<void> fetchInitData(std::optional<Init> fallback);
    std::optional<Init> cachedInitData(bool same) const;
    void storeInvoiceNumber(const QString &serverNumber);
    void storeSlider();

    PayCubit &_pay;
};
