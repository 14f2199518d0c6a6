#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/json_number.h"

// The back office's reply to a posted sale, with the sale as the server
// stored it. These records repeat names of other records (Invoice, Store,
// Payments, PaymentBy, Products), so they live in a namespace of their own.
//
// Each record keeps the keys it knows in the form its reader accepted them,
// in the order of its writer: every scalar key (null when absent), and an
// object or list key only when it was present. Only a few values are used
// (the message, the page address, the QR text and four totals for the
// receipt); the rest mirrors the server's invoice and is reached by key.
namespace invoice_model {

class Record
{
public:
    Json toJson() const { return _json; }

    // A kept value by key (null when absent).
    Json value(const char *key) const;
    std::optional<QString> text(const char *key) const;
    std::optional<qint64> integer(const char *key) const;
    std::optional<JsonNumber> number(const char *key) const;

protected:
    Json _json = Json::object();
};

class TaxSettings : public Record
{
public:
    static TaxSettings fromJson(const Json &j);
};

class Images : public Record
{
public:
    static Images fromJson(const Json &j);
};

class ProductOptions : public Record
{
public:
    static ProductOptions fromJson(const Json &j);
};

// One line of the stored sale.
class Products : public Record
{
public:
    static Products fromJson(const Json &j);
    // Always a real: an integer is taken as its decimal value, absent gives 0.
    double price() const;
    std::optional<JsonNumber> count() const { return number("count"); }
    std::optional<QList<ProductOptions>> productOptions() const;
    std::optional<QList<Images>> images() const;
    std::optional<TaxSettings> taxSettings() const;
};

class PaymentBy : public Record
{
public:
    static PaymentBy fromJson(const Json &j);
};

class Payments : public Record
{
public:
    static Payments fromJson(const Json &j);
    std::optional<PaymentBy> paymentBy() const;
};

class Accounts : public Record
{
public:
    static Accounts fromJson(const Json &j);
};

class Company : public Record
{
public:
    static Company fromJson(const Json &j);
};

class Store : public Record
{
public:
    static Store fromJson(const Json &j);
    std::optional<Accounts> accounts() const;
    std::optional<Company> company() const;
};

// The sale as the server stored it.
class Invoice : public Record
{
public:
    static Invoice fromJson(const Json &j);

    // The invoice's page on the back office.
    std::optional<QString> url() const { return text("url"); }
    // The ZATCA QR text: only the part after the last "," is kept.
    std::optional<QString> newQr() const { return text("new_qr"); }
    std::optional<QString> invoiceNo() const { return text("invoice_no"); }
    // The receipt's fallbacks when the printed sale lacks them.
    std::optional<double> subTotal() const;
    std::optional<double> fullTotal() const;
    std::optional<double> wantedAmount() const;
    std::optional<double> discount() const;

    std::optional<QList<Products>> products() const;
    std::optional<Store> store() const;
    std::optional<QList<Payments>> payments() const;
};

class InvoiceModel : public Record
{
public:
    static InvoiceModel fromJson(const Json &j);

    std::optional<qint64> siteId() const { return integer("site_id"); }
    std::optional<qint64> status() const { return integer("status"); }
    std::optional<QString> currency() const { return text("currency"); }
    // Shown to the cashier after an accepted sale.
    std::optional<QString> message() const { return text("message"); }
    std::optional<Invoice> invoice() const;
};

} // namespace invoice_model
