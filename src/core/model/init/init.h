#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/init/invoice_settings.h"
#include "core/model/init/offer.h"
#include "core/model/init/payment_accounts.h"
#include "core/model/init/payment_methods.h"
#include "core/model/init/site.h"
#include "core/model/init/slider.h"
#include "core/model/init/store.h"
#include "core/model/init/user_settings.h"
#include "core/model/json_reader.h"

// The store's start-up data: the reply of "/app/init-data" and its cached
// copy. "user_settings" and "invoice_config" are required; a reply without
// them, or with a value of the wrong kind anywhere, is refused whole.
struct Init
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Init();
    Init(const Init &);
    Init(Init &&) noexcept;
    Init &operator=(const Init &);
    Init &operator=(Init &&) noexcept;
    ~Init();

    bool zatcaPhase2 = false;
    std::optional<Store> store;
    std::optional<Site> siteInfo;
    std::optional<Slider> sliderImages;
    std::optional<QString> defaultLang;
    std::optional<QString> currency;
    std::optional<double> pointValue;
    std::optional<QList<Offer>> offersStore;
    std::optional<QString> lastInvoiceNo;
    UserSettings userSettings;
    InvoiceSettings invoiceConfig;
    std::optional<QList<PaymentMethods>> paymentMethods;
    std::optional<QList<PaymentAccounts>> paymentAccounts;

    static Init fromJson(const Json &json);
    Json toJson() const;
};
