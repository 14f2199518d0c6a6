#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/customer.h"
#include "core/model/init/store.h"
#include "core/model/json_number.h"
#include "core/model/product.h"

struct Init;
struct Invoice;
struct PendingInvoice;

// The car details of a drive-up order.
struct ExtraData
{
    Json carColor;  // "car_color", kept as received
    Json carNumber; // "car_number"
    Json carType;   // "car_type"

    static ExtraData fromJson(const Json &j);
    Json toJson() const;
};

// A restaurant or online-menu order as the back office describes it: the
// current order of a table, or the payload of a new menu order. The client
// never posts it; its JSON goes only into the local tables cache. Keys the
// client does not use are kept as received (Json) and written back unchanged.
struct Order
{
    // Made, copied and destroyed out of line: with this many members each
    // of these is large, and inline they were compiled again in every unit.
    Order();
    Order(const Order &);
    Order(Order &&) noexcept;
    Order &operator=(const Order &);
    Order &operator=(Order &&) noexcept;
    ~Order();

    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<JsonNumber> siteId;
    std::optional<JsonNumber> storeId;
    std::optional<JsonNumber> employeeId;
    std::optional<JsonNumber> customerId;
    std::optional<JsonNumber> countryId;
    std::optional<QString> date;
    std::optional<QString> menuType;
    Json dayValid;
    std::optional<JsonNumber> shippingId;
    std::optional<JsonNumber> shipping;
    Json couponId;
    // 11: a menu order awaiting confirmation; 3 -> 10: made ready; 0: open.
    std::optional<JsonNumber> status;
    std::optional<QString> comingFrom; // "menu" for the online menu
    std::optional<JsonNumber> discount;
    std::optional<JsonNumber> shippingPrice;
    std::optional<JsonNumber> shippingTax;
    Json shippingCompany;
    std::optional<JsonNumber> total;
    std::optional<JsonNumber> subTotal;
    std::optional<JsonNumber> taxVal;
    std::optional<JsonNumber> discountRate;
    std::optional<JsonNumber> taxRate;
    Json chargeId;
    std::optional<JsonNumber> cash;
    Json employeeNote;
    std::optional<JsonNumber> type;
    std::optional<ExtraData> extraData; // written only when set
    std::optional<JsonNumber> serviceFee;
    Json orderType; // an OrderType name
    std::optional<JsonNumber> executeStore;
    std::optional<qint64> tableId;
    Json customRates;
    std::optional<QString> component;
    Json channelId;
    Json courierId;
    std::optional<QString> paymentStatus;
    Json extra;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    Json driverId;
    std::optional<JsonNumber> statusPay;
    Json invoiceId; // the order's invoice number
    Json usePoint;  // loyalty points used
    Json transferImage;
    Json transferAccountHolder;
    std::optional<JsonNumber> fullTotal;
    std::optional<QString> orderStatus;
    std::optional<QString> orderPaymentStatus;
    std::optional<JsonNumber> tax;
    std::optional<QString> orderDate;
    std::optional<QString> invoiceDate;
    std::optional<JsonNumber> fullTax;
    std::optional<QString> typePrint;
    std::optional<Customer> customer; // written only when set
    QList<Product> products;
    std::optional<Store> store; // written only when set
    std::optional<Json> history; // a list, elements as received
    Json shippingCompanyData;
    Json address;
    Json coupon;
    Json employee;
    Json table;
    std::optional<QString> zatcaQR; // "new_qr": only the part after the last ","

    // Throws DataFormatError when a key holds a value of another kind.
    static Order fromJson(const Json &j);
    Json toJson() const;

    // The suspended cart that opening the order's table restores into the
    // cart, its customer's figures beyond what a till takes dropped
    // (PendingInvoice::dropCustomerFiguresBeyondBounds).
    // Throws DataFormatError when "invoice_id" is neither a text nor none.
    PendingInvoice toPending() const;
    // The sale form of a menu order, for printing it (nothing is posted),
    // priced as PendingInvoice::toInv prices it.
    // Throws DataFormatError when a key it needs as a text (or "use_point"
    // as a number) holds another kind.
    Invoice toInvoice(const std::optional<Init> &init, std::optional<qint64> shiftId) const;

    // The order a finished sale leaves on its table.
    static Order fromInvoice(const Invoice &sale);
};
