#include "core/model/tables/order.h"

#include <algorithm>
#include <cmath>

#include "core/model/invoice.h"
#include "core/model/invoice/pending_invoice.h"
#include "core/model/json_fields.h"
#include "core/pricing/input_bounds.h"

using namespace JsonRead;

namespace {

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

namespace {

using JsonFields::Omit;
using JsonFields::field;

constexpr auto kExtraDataFields = std::make_tuple(field<&ExtraData::carColor>("car_color"),
                                                  field<&ExtraData::carNumber>("car_number"),
                                                  field<&ExtraData::carType>("car_type"));

// Each line keeps only the options chosen for it; read after the order's
// customer, whose price list its options are priced from.
void readLines(Order &o, const Json &j, const char *key)
{
    if (const Json *lines = optArray(j, key)) {
        o.products.reserve(qsizetype(lines->size()));
        for (const Json &line : *lines) {
            Product p = Product::fromJson(line);
            // A line goes into the cart with its count: none, or one below
            // zero, is no line a guest ordered.
            if (!InputBounds::lineCount(p.count))
                throw DataFormatError("data format error: an order line's \"count\" should be above 0 and at most "
                                      + std::to_string(qint64(InputBounds::maxCount)));
            p.extras = chosenOptions(p.extras, line);
            // Priced as the options pop-up prices a line: its unit price with
            // what its options add, so the cart charges what the guest chose.
            if (const double options = optionsPriceEffect(p.extras); std::llround(options * 100) != 0) {
                ProductChanges changes;
                changes.customPrice = p.price(o.customer ? o.customer->customPrice : PriceList::baseKey()) + options;
                p = p.copyWith(changes);
            }
            o.products.append(std::move(p));
        }
    }
}

constexpr auto kOrderFields = std::make_tuple(
    field<&Order::id>("id"),
    field<&Order::uuid>("uuid"),
    field<&Order::siteId>("site_id"),
    field<&Order::storeId>("store_id"),
    field<&Order::employeeId>("employee_id"),
    field<&Order::customerId>("customer_id"),
    field<&Order::countryId>("country_id"),
    field<&Order::date>("date"),
    field<&Order::menuType>("menu_type"),
    field<&Order::dayValid>("day_valid"),
    field<&Order::shippingId>("shipping_id"),
    field<&Order::shipping>("shipping"),
    field<&Order::couponId>("coupon_id"),
    field<&Order::status>("status"),
    field<&Order::comingFrom>("coming_from"),
    field<&Order::discount>("discount"),
    field<&Order::shippingPrice>("shipping_price"),
    field<&Order::shippingTax>("shipping_tax"),
    field<&Order::shippingCompany>("shipping_company"),
    field<&Order::total>("total"),
    field<&Order::subTotal>("sub_total"),
    field<&Order::taxVal>("tax_val"),
    field<&Order::discountRate>("discount_rate"),
    field<&Order::taxRate>("tax_rate"),
    field<&Order::chargeId>("charge_id"),
    field<&Order::cash>("cash"),
    field<&Order::employeeNote>("employee_note"),
    field<&Order::type>("type"),
    field<&Order::extraData>("extra_data", Omit),
    field<&Order::serviceFee>("service_fee"),
    field<&Order::orderType>("order_type"),
    field<&Order::executeStore>("execute_store"),
    field<&Order::tableId>("table_id"),
    field<&Order::customRates>("custom_rates"),
    field<&Order::component>("component"),
    field<&Order::channelId>("channel_id"),
    field<&Order::courierId>("courier_id"),
    field<&Order::paymentStatus>("payment_status"),
    field<&Order::extra>("extra"),
    field<&Order::createdAt>("created_at"),
    field<&Order::updatedAt>("updated_at"),
    field<&Order::driverId>("driver_id"),
    field<&Order::statusPay>("status_pay"),
    field<&Order::invoiceId>("invoice_id"),
    field<&Order::usePoint>("use_point"),
    field<&Order::transferImage>("transfer_image"),
    field<&Order::transferAccountHolder>("transfer_account_holder"),
    field<&Order::fullTotal>("full_total"),
    field<&Order::orderStatus>("order_status"),
    field<&Order::orderPaymentStatus>("order_payment_status"),
    field<&Order::tax>("tax"),
    field<&Order::orderDate>("order_date"),
    field<&Order::invoiceDate>("invoice_date"),
    field<&Order::fullTax>("full_tax"),
    field<&Order::typePrint>("type_print"),
    field<&Order::customer>("customer", Omit),
    JsonFields::custom<Order>("products", readLines,
                              [](const Order &o) {
                                  return Product::linesToJson(o.products, o.customer ? o.customer->customPrice : PriceList::baseKey());
                              }),
    field<&Order::store>("store", Omit),
    field<&Order::history, JsonFields::RawList>("history"),
    field<&Order::shippingCompanyData>("shipping_company_data"),
    field<&Order::address>("address"),
    field<&Order::coupon>("coupon"),
    field<&Order::employee>("employee"),
    field<&Order::table>("table"),
    // The QR text: only the part after the last ",".
    JsonFields::custom<Order>(
        "new_qr",
        [](Order &o, const Json &j, const char *key) {
            if (const auto qr = optString(j, key))
                o.zatcaQR = Invoice::lastQrPart(*qr);
        },
        [](const Order &o) { return JsonWrite::value(o.zatcaQR); }));
static_assert(JsonFields::distinct(kOrderFields));

} // namespace

ExtraData ExtraData::fromJson(const Json &j)
{
    return JsonFields::read<ExtraData>(j, kExtraDataFields, "the car details");
}

Json ExtraData::toJson() const
{
    return JsonFields::write(*this, kExtraDataFields);
}

Order Order::fromJson(const Json &j)
{
    return JsonFields::read<Order>(j, kOrderFields, "an order");
}

Json Order::toJson() const
{
    return JsonFields::write(*this, kOrderFields);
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
    p.dropCustomerFiguresBeyondBounds();
    return p;
}

Invoice Order::toInvoice(const std::optional<Init> &init, std::optional<qint64> shiftId) const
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
    Invoice i = cart.toInv(init, shiftId);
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
        o.subTotal = JsonNumber(sale.subTotal->toDouble());
    if (sale.total)
        o.total = JsonNumber(sale.total->toDouble());
    if (sale.tax)
        o.tax = JsonNumber(sale.tax->toDouble());
    if (sale.taxRate)
        o.taxRate = JsonNumber::integer(*sale.taxRate);
    if (sale.discount)
        o.discount = sale.discount->written();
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
