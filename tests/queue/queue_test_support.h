#pragma once

// Shared by the queue tests: a signed-in client against the TLS back office,
// sales to send, and a recorder for the repository's notices.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "core/model/invoice.h"
#include "core/network/api_service.h"
#include "core/network/my_connectivity.h"
#include "core/repository/auth_repository.h"
#include "core/repository/invoice_repository.h"
#include "core/session/session.h"
#include "store_fixture.h"
#include "test_support.h"

// True once the process is gone or a zombie: a killed child can act no more.
inline bool isDead(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

namespace queue_test {

inline QString saleNo(int n)
{
    return QStringLiteral("INV-%1").arg(n, 5, 10, QLatin1Char('0'));
}

// A paid sale as checkout builds it, dated `at`.
inline Invoice sale(int n, const QDateTime &at = QDateTime::currentDateTime())
{
    Invoice i;
    i.products = QList<Product>{Product::fromJson(Json::parse(R"({"id": 1, "en_name": "Tea", "price": 10, "count": 2})"))};
    i.payments = QList<Payments>{Payments{Money::of(23.0), QStringLiteral("2"), QStringLiteral("7")}};
    i.customerId = 3;
    i.subTotal = Money::of(20);
    i.total = Money::of(23);
    i.wantedAmount = Money::of(0);
    i.taxesType = {Tax{1, QStringLiteral("VAT"), 15, Money::of(3.0)}};
    i.tax = Money::of(3);
    i.shiftId = 44;
    i.paymentStatus = 1;
    i.type = QStringLiteral("false");
    i.comingFrom = QStringLiteral("Desktop");
    i.invoiceDate = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    i.invoiceNo = saleNo(n);
    return i;
}

// The stored session of a cashier of the given store.
inline void signInStore(LocalStore &store, qint64 storeId)
{
    store.saveMap(Json{{"status", 1}, {"site_id", 10}, {"store_id", storeId}, {"user", {{"id", 1}}}});
}

inline void setOnline(bool online)
{
    connectivity().handleChange(online ? MyConnectivity::Kind::Ethernet : MyConnectivity::Kind::None);
}

inline QStringList invoiceNumbers(const QList<Invoice> &sales)
{
    QStringList out;
    for (const Invoice &s : sales)
        out << s.invoiceNo.value_or(QString());
    return out;
}

inline QStringList range(int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << saleNo(n);
    return out;
}

// What the repository reported, with texts left untranslated.
struct Feedback
{
    QStringList toasts;
    QStringList dialogs;
    int uploaded = 0;

    InvoiceFeedback sinks()
    {
        return {[this](const QString &m) { toasts << m; },
                [this](const QString &m) { dialogs << m; },
                [](const QString &key) { return key; },
                [this] { ++uploaded; }};
    }
};

// The back office (in-process, TLS on loopback), a fresh local store, a
// signed-in cashier of store 7 whose machine is online, and the session the
// tested code is handed (in English; the process's while the fixture lives,
// for the screens that read that one).
class QueueFixture : public StoreFixture
{
public:
    QueueFixture()
    {
        Session::install(&session);
        session.language = QStringLiteral("en");
        storeFile = QDir(bo.dataDir()).filePath(QStringLiteral("zorvi_store.sqlite"));
        if (!store.init(storeFile))
            qFatal("the local store could not be opened");
        startRestClient(session, auth.tokens());
        await(auth.setToken(bo->issueToken(1)));
        signInStore(store, 7);
        setOnline(true);
    }
    ~QueueFixture()
    {
        store.close();
        Session::install(nullptr);
    }

    // Sales the back office keeps, by invoice number.
    QStringList storedNumbers()
    {
        QStringList out;
        for (const Json &inv : bo->data(QStringLiteral("invoices")))
            out << QString::fromStdString(inv.value("invoice_no", std::string()));
        return out;
    }
    qint64 duplicates()
    {
        const Json &d = bo->data(QStringLiteral("invoice_duplicates"));
        return d.is_number_integer() ? d.get<qint64>() : 0;
    }
    // The number of sales each "/app/sync-invoices" request carried.
    QList<int> syncSizes()
    {
        QList<int> out;
        for (const auto &r : bo->requestsTo(InvoiceRepository::syncPath))
            out << int(r.json["invoices"].size());
        return out;
    }

    BackOfficeFixture bo;
    AuthRepository auth;
    QString storeFile;
};

} // namespace queue_test
