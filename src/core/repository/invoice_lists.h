#pragma once

#include <QFuture>
#include <QList>
#include <optional>
#include <stdexcept>

#include "base/json_value.h"
#include "core/network/api_reply.h"

struct CreditInvoice;
struct CreditPaymentDTO;
struct Init;
class Session;

// The back office's invoice lists (the shift's, the store's credit) and the
// payments made against a credit invoice, through the session's REST client.
class InvoiceLists
{
public:
    static inline const QString invoiceListPath = QStringLiteral("/app/invoices-v2");
    static inline const QString payCreditPath = QStringLiteral("/api/pay-invoice");

    explicit InvoiceLists(const Session &session) : _session(session) {}

    // The rows of an invoice list: with `credit` the unpaid and partly paid
    // credit invoices of the store in `initData` ("payment_status" "0,3",
    // "stores"), otherwise the invoices of the signed-in cashier's open
    // shift ("shift_id"). Any failure of the request or of the reply gives
    // an empty list. Neither list is asked for too widely: the credit list
    // without start-up data fails with InvoiceListError, and the shift list
    // without an open shift is empty without a request.
    QFuture<QList<CreditInvoice>> getInvoices(bool credit, const std::optional<Init> &initData) const;

    // POSTs a credit payment (CreditPaymentDTO::toJson) once and gives the
    // reply, whatever its status; none when offline (no request) or when
    // the post got no reply (no connection, time-out, 401).
    QFuture<std::optional<ApiReply>> payCredit(const Json &payment) const;
    // The same for a payment of the dialog, checked first against what is
    // left on the invoice (CreditPaymentDTO::refusal): a refused payment
    // fails with CreditPaymentRefused and nothing is sent.
    QFuture<std::optional<ApiReply>> payCredit(const CreditPaymentDTO &payment, const CreditInvoice &invoice) const;

private:
    const Session &_session;
};

// An invoice list that cannot be asked for: the credit list needs the
// store's start-up data.
class InvoiceListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
