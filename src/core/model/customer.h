#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/model/json_number.h"

// A customer of the store as the back office sends it. A customer made with
// no values (the cart's customer before one is chosen) has no id, discount
// and points 0, gender "1" and the price list "price".
struct Customer
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Customer();
    Customer(const Customer &);
    Customer(Customer &&) noexcept;
    Customer &operator=(const Customer &);
    Customer &operator=(Customer &&) noexcept;
    ~Customer();

    std::optional<QString> className;
    std::optional<QString> color;
    Json address; // kept as received; printed on the receipt
    std::optional<QString> arAddress;
    std::optional<QString> enAddress;
    std::optional<QString> arName;
    std::optional<QString> enName;
    std::optional<QString> text;
    JsonNumber discount; // percent
    JsonNumber points;
    std::optional<qint64> classId;
    std::optional<QString> number;
    std::optional<qint64> accountId;
    std::optional<qint64> id;
    std::optional<qint64> credit;
    std::optional<QString> phone;
    std::optional<qint64> taxNumber; // VAT numbers have 15 digits
    Json notAllowProducts = Json::array(); // product ids the discount leaves out
    Json notAllowCats = Json::array();     // category ids the discount leaves out
    std::optional<JsonNumber> creditLimit; // none or 0: no ceiling
    std::optional<JsonNumber> wantedAmount;
    std::optional<qint64> allowDays;
    std::optional<QString> arCity;
    std::optional<QString> enCity;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> arCountry;
    std::optional<QString> enCountry;
    QString gender = QStringLiteral("1"); // "2" female, anything else male
    std::optional<QString> countryCode;   // from "country" -> "code"; never written
    std::optional<QString> email;         // never written
    QString customPrice = QStringLiteral("price"); // the customer's price-list key
    QStringList notes;

    static Customer fromJson(const Json &j);
    // Throws DataFormatError when the discount is outside 0..100 or the
    // points, credit limit or amount owed is beyond what a till takes
    // (input_bounds.h): such a customer is malformed, never priced.
    void requireBounds() const;
    // Leaves out "lat", "lng", "country" and "email".
    Json toJson() const;
};

// The customers reply: a JSON list of customers. A customer beyond what a
// till takes (Customer::requireBounds) is left out, and logged.
namespace Customers {
QList<Customer> fromJson(const Json &list);
Json toJson(const QList<Customer> &customers);
} // namespace Customers
