#include "core/model/tables/order.h"

#include <algorithm>
#include <cmath>

#include "core/model/invoice.h"
#include "core/model/invoice/pending_invoice.h"

using namespace JsonRead;

namespace {

Json numberJson(const std::optional<JsonNumber> &n)
{
    return JsonWrite::value(n);
}

// A value the sale form needs as a text: a text or none, anything else fails.
std::optional<QString> textOrNone(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        detail::wrongKind(key, "a text", value);
    return toQString(value);
}

// A text member of a chosen option, or none when it holds anything else.
std::optional<QString> looseText(const Json &j, const char *key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? std::optional<QString>(toQString(*it)) : std::nullopt;
}

bool names(const Extras &group, const std::optional<QString> &name)
{
    return name && (group.arText == name || group.enText == name);
}

// The option groups an order's line is sold with: exactly what was chosen.
// The back office writes a line with its product's groups as the catalogue
// offers them and the guest's choices in "product_options", each naming its
// group in "option_name". A line without that list is the till's own form
// (a cart parked on a table) when every single-choice group holds at most
// one option, and keeps its groups; otherwise its groups are an offer and
// nothing was chosen. Every group stays, in order, so the line still
// matches its catalogue product's groups (editing its options).
QList<Extras> chosenOptions(const QList<Extras> &groups, const Json &line)
{
    const auto listed = line.find("product_options");
    const bool fromBackOffice = listed != line.end() && listed->is_array();
    if (!fromBackOffice) {
        bool offer = false;
        for (const Extras &g : groups)
            offer = offer || (g.options == Options::radio && g.supOptions.size() > 1);
        if (!offer)
            return groups;
    }
    QList<Extras> chosen;
    for (const Extras &g : groups)
        chosen.append(g.copyWith(QList<SupOptions>{}));
    if (!fromBackOffice)
        return chosen;
    for (const Json &o : *listed) {
        if (!o.is_object())
            continue;
        SupOptions option;
        option.arText = looseText(o, "ar_text");
        option.enText = looseText(o, "en_text");
        option.priceType = looseText(o, "price_type");
        option.price = lenientDecimal(o, "price");
        const std::optional<QString> group = looseText(o, "option_name");
        auto into = std::find_if(chosen.begin(), chosen.end(), [&](const Extras &g) { return names(g, group); });
        if (into == chosen.end()) {
            // A choice of a group the product no longer offers is still the guest's.
            Extras own;
            own.arText = group;
            own.enText = group;
            own.inputType = QStringLiteral("checkbox");
            own.options = Options::checkBox;
            chosen.append(own);
            into = chosen.end() - 1;
        }
        if (into->options == Options::text || into->options == Options::textArea) {
            // A note: its text, without a price.
            option = SupOptions{option.arText ? option.arText : option.enText, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
            into->supOptions = {option};
        } else if (into->options == Options::radio) {
            into->supOptions = {option};
        } else {
            into->supOptions.append(option);
        }
    }
    return chosen;
}

} // namespace

ExtraData ExtraData::fromJson(const Json &j)
{
    requireObject(j, "the car details");
    return ExtraData{anyValue(j, "car_color"), anyValue(j, "car_number"), anyValue(j, "car_type")};
}

Json ExtraData::toJson() const
{
    Json j = Json::object();
    j["car_color"] = carColor;
    j["car_number"] = carNumber;
    j["car_type"] = carType;
    return j;
}

Order Order::fromJson(const Json &j)
{
    requireObject(j, "an order");
    Order o;
    o.id = optInt(j, "id");
    o.uuid = optString(j, "uuid");
    o.siteId = optJsonNumber(j, "site_id");
    o.storeId = optJsonNumber(j, "store_id");
    o.employeeId = optJsonNumber(j, "employee_id");
    o.customerId = optJsonNumber(j, "customer_id");
    o.countryId = optJsonNumber(j, "country_id");
    o.date = optString(j, "date");
    o.menuType = optString(j, "menu_type");
    o.dayValid = anyValue(j, "day_valid");
    o.shippingId = optJsonNumber(j, "shipping_id");
    o.shipping = optJsonNumber(j, "shipping");
    o.couponId = anyValue(j, "coupon_id");
    o.status = optJsonNumber(j, "status");
    o.comingFrom = optString(j, "coming_from");
    o.discount = optJsonNumber(j, "discount");
    o.shippingPrice = optJsonNumber(j, "shipping_price");
    o.shippingTax = optJsonNumber(j, "shipping_tax");
    o.shippingCompany = anyValue(j, "shipping_company");
    o.total = optJsonNumber(j, "total");
    o.subTotal = optJsonNumber(j, "sub_total");
    o.taxVal = optJsonNumber(j, "tax_val");
    o.discountRate = optJsonNumber(j, "discount_rate");
    o.taxRate = optJsonNumber(j, "tax_rate");
    o.chargeId = anyValue(j, "charge_id");
    o.cash = optJsonNumber(j, "cash");
    o.employeeNote = anyValue(j, "employee_note");
    o.type = optJsonNumber(j, "type");
    if (const Json *extra = optObject(j, "extra_data"))
        o.extraData = ExtraData::fromJson(*extra);
    o.serviceFee = optJsonNumber(j, "service_fee");
    o.orderType = anyValue(j, "order_type");
    o.executeStore = optJsonNumber(j, "execute_store");
    o.tableId = optInt(j, "table_id");
    o.customRates = anyValue(j, "custom_rates");
    o.component = optString(j, "component");
    o.channelId = anyValue(j, "channel_id");
    o.courierId = anyValue(j, "courier_id");
    o.paymentStatus = optString(j, "payment_status");
    o.extra = anyValue(j, "extra");
    o.createdAt = optString(j, "created_at");
    o.updatedAt = optString(j, "updated_at");
    o.driverId = anyValue(j, "driver_id");
    o.statusPay = optJsonNumber(j, "status_pay");
    o.invoiceId = anyValue(j, "invoice_id");
    o.usePoint = anyValue(j, "use_point");
    o.transferImage = anyValue(j, "transfer_image");
    o.transferAccountHolder = anyValue(j, "transfer_account_holder");
    o.fullTotal = optJsonNumber(j, "full_total");
    o.orderStatus = optString(j, "order_status");
    o.orderPaymentStatus = optString(j, "order_payment_status");
    o.tax = optJsonNumber(j, "tax");
    o.orderDate = optString(j, "order_date");
    o.invoiceDate = optString(j, "invoice_date");
    o.fullTax = optJsonNumber(j, "full_tax");
    o.typePrint = optString(j, "type_print");
    if (const Json *customer = optObject(j, "customer"))
        o.customer = Customer::fromJson(*customer);
    if (const Json *lines = optArray(j, "products")) {
        o.products.reserve(qsizetype(lines->size()));
        for (const Json &line : *lines) {
            Product p = Product::fromJson(line);
            p.extras = chosenOptions(p.extras, line);
            // Priced as the options pop-up prices a line: its unit price with
            // what its options add, so the cart charges what the guest chose.
            if (const double options = optionsPriceEffect(p.extras); std::llround(options * 100) != 0) {
                ProductChanges changes;
                changes.customPrice = p.price() + options;
                p = p.copyWith(changes);
            }
            o.products.append(std::move(p));
        }
    }
    if (const Json *store = optObject(j, "store"))
        o.store = Store::fromJson(*store);
    if (const Json *history = optArray(j, "history"))
        o.history = *history;
    o.shippingCompanyData = anyValue(j, "shipping_company_data");
    o.address = anyValue(j, "address");
    o.coupon = anyValue(j, "coupon");
    o.employee = anyValue(j, "employee");
    o.table = anyValue(j, "table");
    if (const auto qr = optString(j, "new_qr"))
        o.zatcaQR = Invoice::lastQrPart(*qr);
    return o;
}

Json Order::toJson() const
{
    using JsonWrite::value;
    Json j = JsonWrite::object(65);
    j["id"] = value(id);
    j["uuid"] = value(uuid);
    j["site_id"] = numberJson(siteId);
    j["store_id"] = numberJson(storeId);
    j["employee_id"] = numberJson(employeeId);
    j["customer_id"] = numberJson(customerId);
    j["country_id"] = numberJson(countryId);
    j["date"] = value(date);
    j["menu_type"] = value(menuType);
    j["day_valid"] = dayValid;
    j["shipping_id"] = numberJson(shippingId);
    j["shipping"] = numberJson(shipping);
    j["coupon_id"] = couponId;
    j["status"] = numberJson(status);
    j["coming_from"] = value(comingFrom);
    j["discount"] = numberJson(discount);
    j["shipping_price"] = numberJson(shippingPrice);
    j["shipping_tax"] = numberJson(shippingTax);
    j["shipping_company"] = shippingCompany;
    j["total"] = numberJson(total);
    j["sub_total"] = numberJson(subTotal);
    j["tax_val"] = numberJson(taxVal);
    j["discount_rate"] = numberJson(discountRate);
    j["tax_rate"] = numberJson(taxRate);
    j["charge_id"] = chargeId;
    j["cash"] = numberJson(cash);
    j["employee_note"] = employeeNote;
    j["type"] = numberJson(type);
    if (extraData)
        j["extra_data"] = extraData->toJson();
    j["service_fee"] = numberJson(serviceFee);
    j["order_type"] = orderType;
    j["execute_store"] = numberJson(executeStore);
    j["table_id"] = value(tableId);
    j["custom_rates"] = customRates;
    j["component"] = value(component);
    j["channel_id"] = channelId;
    j["courier_id"] = courierId;
    j["payment_status"] = value(paymentStatus);
    j["extra"] = extra;
    j["created_at"] = value(createdAt);
    j["updated_at"] = value(updatedAt);
    j["driver_id"] = driverId;
    j["status_pay"] = numberJson(statusPay);
    j["invoice_id"] = invoiceId;
    j["use_point"] = usePoint;
    j["transfer_image"] = transferImage;
    j["transfer_account_holder"] = transferAccountHolder;
    j["full_total"] = numberJson(fullTotal);
    j["order_status"] = value(orderStatus);
    j["order_payment_status"] = value(orderPaymentStatus);
    j["tax"] = numberJson(tax);
    j["order_date"] = value(orderDate);
    j["invoice_date"] = value(invoiceDate);
    j["full_tax"] = numberJson(fullTax);
    j["type_print"] = value(typePrint);
    if (customer)
        j["customer"] = customer->toJson();
    Json list = Json::array();
    for (const Product &p : products)
        list.push_back(p.toJson());
    j["products"] = std::move(list);
    if (store)
        j["store"] = store->toJson();
    j["history"] = history ? *history : Json(nullptr);
    j["shipping_company_data"] = shippingCompanyData;
    j["address"] = address;
    j["coupon"] = coupon;
    j["employee"] = employee;
    j["table"] = table;
    j["new_qr"] = value(zatcaQR);
    return j;
}

PendingInvoice Order::toPending() const
{
    PendingInvoice p;
    for (const Product &product : products)
        p.counters.append(product.count);
    p.customer = customer;
    p.date = date;
    p.invoiceNo = textOrNone(invoiceId, "invoice_id");
    p.orderId = id;
    p.products = products;
    p.status = status && status->value() == 0;
    p.tableId = tableId;
    p.total = total ? total->toJson() : Json(nullptr);
    return p;
}

Invoice Order::toInvoice() const
{
    // Read every text first: a value of another kind fails before anything is built.
    const std::optional<QString> coupon = textOrNone(couponId, "coupon_id");
    const std::optional<QString> driver = textOrNone(driverId, "driver_id");
    const std::optional<QString> note = textOrNone(employeeNote, "employee_note");
    const std::optional<OrderType> kind = OrderTypeEx::fromString(textOrNone(orderType, "order_type"));
    std::optional<double> points;
    if (!usePoint.is_null()) {
        if (!usePoint.is_number())
            detail::wrongKind("use_point", "a number", usePoint);
        points = usePoint.get<double>();
    }
    // The lines, the tax entries and the totals as the cart prices them once
    // the order is taken in (the customer's discount on the lines it may
    // lower), so the printed figures are the ones the cashier will charge.
    PendingInvoice cart = toPending();
    if (!cart.customer)
        cart.customer = Customer(); // no customer: no customer discount
    Invoice i = cart.toInv();
    i.comingFrom = comingFrom;
    i.couponId = coupon;
    i.driverId = driver;
    i.employeeNote = note;
    i.orderType = kind;
    i.points = points;
    // The customer's id only with the customer record, whatever "customer_id"
    // holds; the record itself too, so the receipt names the order's
    // customer even when the till's customer list does not hold it.
    i.customerId = customer ? customer->id : std::nullopt;
    i.customer = customer;
    i.invoiceDate = date;
    i.taxRate = taxRate ? std::optional<qint64>(qint64(taxRate->value())) : std::nullopt;
    i.paymentStatus = status ? std::optional<qint64>(qint64(status->value())) : std::nullopt;
    i.type = type ? std::optional<QString>(textForm(type->toJson())) : std::nullopt;
    i.shiftId.reset(); // nothing is posted
    i.wantedAmount.reset();
    i.zatcaQR = zatcaQR;
    return i;
}

Order Order::fromInvoice(const Invoice &sale)
{
    Order o;
    o.id = sale.orderId;
    if (sale.customerId)
        o.customerId = JsonNumber::integer(*sale.customerId);
    o.tableId = sale.tableId;
    o.couponId = JsonWrite::value(sale.couponId);
    o.driverId = JsonWrite::value(sale.driverId);
    o.employeeNote = JsonWrite::value(sale.employeeNote);
    o.comingFrom = sale.comingFrom;
    if (sale.subTotal)
        o.subTotal = JsonNumber(*sale.subTotal);
    if (sale.total)
        o.total = JsonNumber(*sale.total);
    if (sale.tax)
        o.tax = JsonNumber(*sale.tax);
    if (sale.taxRate)
        o.taxRate = JsonNumber::integer(*sale.taxRate);
    o.discount = sale.discount;
    o.discountRate = sale.discountRate;
    o.products = sale.products.value_or(QList<Product>());
    o.date = sale.invoiceDate;
    o.invoiceDate = sale.invoiceDate;
    o.orderDate = sale.invoiceDate;
    o.invoiceId = JsonWrite::value(sale.invoiceNo);
    if (sale.paymentStatus)
        o.paymentStatus = QString::number(*sale.paymentStatus);
    if (sale.type) {
        bool ok = false;
        const qint64 type = sale.type->toLongLong(&ok);
        if (ok)
            o.type = JsonNumber::integer(type);
    }
    if (sale.orderType)
        o.orderType = OrderTypeEx::name(*sale.orderType).toStdString();
    o.zatcaQR = sale.zatcaQR;
    o.usePoint = JsonWrite::value(sale.points);
    return o;
}

Order::Order() = default;
Order::Order(const Order &) = default;
Order::Order(Order &&) noexcept = default;
Order &Order::operator=(const Order &) = default;
Order &Order::operator=(Order &&) noexcept = default;
Order::~Order() = default;
