#pragma once

// Shared by the paying tests: a signed-in cashier of store 7 with an open
// shift, the start-up data loaded from the TLS back office, a cart and its
// payment holder wired together, and recorders for what they report.

#include "core/session/session.h"
#include <QPromise>
#include <QStringList>

#include "../queue/queue_test_support.h"
#include "core/cubit/home/invoice/invoice_cubit.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/pricing/money.h"
#include "core/repository/customers_repository.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/settings_repository.h"
#include "core/repository/storage_keys.h"

namespace pay_test {

// A product priced before a 15 % VAT added on top (or contained in the price).
inline Product product(qint64 id, double price, bool taxIncluded = false, qint64 category = 1)
{
    Json j{{"id", id},         {"en_name", "Item " + std::to_string(id)},
           {"price", price},   {"tax_rate", 15},
           {"tax_type", taxIncluded}, {"tax_id", 1},
           {"tax_name", "VAT"}, {"available_count", 1000},
           {"categories", Json::array({Json{{"id", category}}})}};
    return Product::fromJson(j);
}

// What paying reported, in order.
struct Recorder : PayFeedback
{
    QStringList sounds;
    QStringList toasts;
    QStringList dialogs;
    int closed = 0;
    void sound(const QString &asset) override { sounds << asset; }
    void toast(const QString &message) override { toasts << message; }
    void errorDialog(const QWidget *, const QString &error) override { dialogs << error; }
    void closePayDialog(const QWidget *) override { ++closed; }
};

// A terminal stand-in: answers each purchase as told and counts them.
struct Terminal
{
    enum class Answer { approve, decline, fail, unknown };
    Answer answer = Answer::approve;
    QString authCode = QStringLiteral("A1B2C3"); // the approval code of the next approval
    QList<double> charged;
    std::function<void()> whileCharging; // what happens meanwhile (a disk filling up)

    CardPurchase purchase()
    {
        return [this](Money amount) {
            charged << amount.toDouble();
            if (whileCharging)
                whileCharging();
            if (answer == Answer::fail)
                return QtFuture::makeExceptionalFuture<CardTerminalReply>(std::make_exception_ptr(std::runtime_error("time-out")));
            CardTerminalReply r;
            if (answer == Answer::unknown) {
                r.answerUnknown = true; // charged perhaps, no answer read
                return QtFuture::makeReadyFuture(r);
            }
            r.approved = answer == Answer::approve;
            r.responseCode = r.approved ? QStringLiteral("000") : QStringLiteral("116");
            r.responseText = r.approved ? QStringLiteral("Approved") : QStringLiteral("Not sufficient funds");
            r.authCode = authCode;
            r.terminalId = QStringLiteral("T-77");
            r.retrievalReference = QStringLiteral("RRN-900");
            return QtFuture::makeReadyFuture(r);
        };
    }
};

class PayFixture : public queue_test::QueueFixture
{
public:
    PayFixture()
    {
        UserModel cashier;
        cashier.storeId = 7;
        cashier.siteId = 10;
        cashier.user = User{};
        cashier.user->id = 1;
        cashier.user->shiftId = 44;
        session.user = cashier;
        session.setInit(std::nullopt);
        cart.setContext(CartContext{.startupData = [this]() -> const Init * { return pay.initData() ? &*pay.initData() : nullptr; }});
        pay.setCart(&cart);
        pay.setFeedback(&feedback);
        QObject::connect(&pay, &Cubit::stateChanged, [this](const QString &s) { states << s; });
        await(pay.getInitData());
        if (!pay.initData())
            qFatal("the start-up data did not load");
    }
    ~PayFixture() { session.user.reset(); }

    // Customers as the cart keeps them (the first is the default one).
    void useCustomers(const QList<Customer> &list)
    {
        if (!CustomersRepository(session).saveCustomers(list))
            qFatal("customers not stored");
        await(cart.init(nullptr, false, true));
    }
    void add(const Product &p, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            await(cart.selectProduct(p));
    }
    // Opens the pay dialog's state: rows and amounts afresh.
    void openPay(bool quick = false, bool cashFirst = true)
    {
        pay.setQuickPay(quick, cashFirst);
        await(pay.init(nullptr, false));
    }
    void finish(bool printing = false) { await(pay.finishPayment(nullptr, printing)); }

    QList<BackOffice::Request> posts() { return bo->requestsTo(InvoiceRepository::invoicePath); }
    Json lastPosted() { return posts().isEmpty() ? Json() : posts().last().json; }
    QStringList queuedNumbers()
    {
        return queue_test::invoiceNumbers(InvoiceRepository(session).getCachedInvoices(StorageKeys::invoice));
    }
    // Posts that reused a number the back office holds for another sale: lost sales.
    qsizetype reuses()
    {
        const Json &r = bo->data(QStringLiteral("invoice_reuses"));
        return r.is_array() ? qsizetype(r.size()) : 0;
    }
    // The approval codes of the sales the back office keeps.
    QStringList storedApprovals()
    {
        QStringList out;
        const QStringList stored = storedNumbers();
        for (const auto &post : posts())
            if (stored.contains(QString::fromStdString(post.json.value("invoice_no", std::string())))
                && post.json.contains("approve_code") && post.json["approve_code"].is_string())
                out << QString::fromStdString(post.json["approve_code"].get<std::string>());
        return out;
    }

    // The approval code the back office keeps with the sale of that number, whatever road it came by.
    QString storedApproval(const QString &number)
    {
        for (const Json &inv : bo->data(QStringLiteral("invoices")))
            if (inv.value("invoice_no", std::string()) == number.toStdString())
                return inv.contains("approve_code") && inv["approve_code"].is_string()
                           ? QString::fromStdString(inv["approve_code"].get<std::string>())
                           : QString();
        return {};
    }

    InvoiceCubit cart{session};
    PayCubit pay{session};
    Recorder feedback;
    QStringList states;
};

inline qint64 h(const Json &number)
{
    return Money::halalas(number.get<double>());
}

} // namespace pay_test
