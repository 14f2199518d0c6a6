#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "core/dto/items.h"
#include "core/model/json_reader.h"
#include "core/model/payments.h"

// An expense voucher as "/app/expenses" takes it.
struct AddExpenses
{
    static constexpr int taxRate = int(Items::vatRate); // every voucher states the fixed expense rate

    QList<Items> items;
    QList<Payments> payments;
    QString taxVal;                  // two decimals
    std::optional<QString> payedTo;  // the supplier's name
    std::optional<qint64> supplierId;
    QString invoiceNo;
    std::optional<qint64> storeId;
    QString date;                    // yyyy-MM-dd
    QString count;                   // money text of the summed counts
    QString receiptNumber;
    std::optional<QString> invoiceImage; // Base64
    std::optional<QString> receiptImage; // Base64
    std::optional<qint64> shiftId;
    QString total;                   // two decimals
    QString subTotal;                // two decimals

    // Every key, nulls included, in the order the back office expects.
    Json toJson() const;
};
