#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/enums/order_type.h"
#include "core/model/customer.h"
#include "core/model/init/init.h"
#include "core/model/user_model.h"

class Session;

// What a printout reads besides the sale itself, taken once when the job is
// handed over (the cart is cleared and the next sale begins while it prints).
struct ReceiptData
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    ReceiptData();
    ReceiptData(const ReceiptData &);
    ReceiptData(ReceiptData &&) noexcept;
    ReceiptData &operator=(const ReceiptData &);
    ReceiptData &operator=(ReceiptData &&) noexcept;
    ~ReceiptData();

    std::optional<Init> init;              // the store's start-up data
    QList<Customer> customers;             // the cart's customer list
    std::optional<Customer> selectedCustomer;
    std::optional<User> user;              // the signed-in employee
    std::optional<QString> payRowMethodId; // the pay state's first payment row
    std::optional<OrderType> payOrderType; // the order type of the pay dialog
    std::optional<QString> logoBase64;     // the stored store logo
    QDateTime printedAt;                   // when it is printed: the time of a sale not dated yet
    // The public map service a customer's location code points at.
    QString mapsHost = QStringLiteral("https://www.google.com");
    // Dates as the screens show them (date pattern, then the time when asked).
    std::function<QString(const std::optional<QString> &date, const QString &pattern, bool withTime)> formatDate;

    // The customer of the list whose id is the sale's; none when absent.
    std::optional<Customer> customerById(std::optional<qint64> id) const;
    QString date(const std::optional<QString> &text, const QString &pattern, bool withTime) const;
    // The session's signed-in user and the stored logo; the rest empty.
    static ReceiptData ofSession(Session &session);
};
