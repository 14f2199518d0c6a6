#include "core/model/invoice/pending_invoice.h"

#include <QMap>

#include "core/pricing/cart_pricing.h"
#include "core/pricing/discount_calculator.h"
#include "core/pricing/sale_figures.h"
#include "core/pricing/input_bounds.h"
#include "core/pricing/money.h"
#include "core/model/invoice.h"
#include "core/model/json_fields.h"
#include "core/model/tables/order.h"
#include "base/log.h"

using namespace JsonRead;

namespace {

const Customer &requireCustomer(const PendingInvoice &p)
{
    if (!p.customer)
        throw DataFormatError("data format error: the suspended cart has no customer");
    return *p.customer;
}

DiscountTotals totalsOf(const PendingInvoice &p, const std::optional<Init> &init)
{
    // Priced as the live cart prices it: the store's offers, else the
    // customer's discount.
    const Customer &customer = requireCustomer(p);
    return sumLines(CartPricing::ofStore(init, customer).price(p.products, p.counters), p.products, customer.discount.value());
}

// A parked line comes back as it was parked: the price typed for it (kept in
// "inv_price" when it is not the product's own) and its measurement set,
// which the product record alone does not read back.
void restoreLineChoices(QList<Product> &lines, const Json &cart, const QString &priceList)
{
    const Json *stored = optArray(cart, "products");
    if (!stored)
        return;
    for (qsizetype i = 0; i < lines.size() && i < qsizetype(stored->size()); ++i) {
        const Json &line = (*stored)[size_t(i)];
        Product &product = lines[i];
        const auto typed = optNumber(line, "inv_price");
        if (typed && Money::halalas(*typed) != Money::halalas(product.price(priceList)))
            product.customPrice = *typed;
        if (const Json *size = optObject(line, "size")) {
            try {
                product.size = Size::fromJson(*size);
            } catch (const std::exception &e) {
                qCWarning(lcStore) << "a parked line's measurement set cannot be read:" << e.what();
            }
        }
    }
}

using JsonFields::field;

constexpr auto kPlaceFields = std::make_tuple(
    JsonFields::custom<PendingInvoice>(
        "customer",
        [](PendingInvoice &p, const Json &j, const char *key) {
            p.customer = Customer::fromJson(requiredObject(j, key));
            p.dropCustomerFiguresBeyondBounds();
        },
        [](const PendingInvoice &p) { return p.customer ? p.customer->toJson() : Json(nullptr); }),
    field<&PendingInvoice::tableId>("table_id"),
    field<&PendingInvoice::orderId>("order_id"));
constexpr auto kStatusField = std::make_tuple(field<&PendingInvoice::status>("status"));
constexpr auto kTotalField = std::make_tuple(field<&PendingInvoice::total>("total"));
constexpr auto kDateField = std::make_tuple(field<&PendingInvoice::date>("date"));
constexpr auto kLineFields = std::make_tuple(
    // Read after the customer, whose price list the typed prices are told from.
    JsonFields::custom<PendingInvoice>(
        "products",
        [](PendingInvoice &p, const Json &j, const char *key) {
            p.products = optList<Product>(j, key).value_or(QList<Product>());
            restoreLineChoices(p.products, j, p.customer->customPrice);
            qCDebug(lcStore) << "suspended cart products:" << p.products.size();
        },
        [](const PendingInvoice &p) { return Product::linesToJson(p.products, p.customer ? p.customer->customPrice : PriceList::baseKey()); }),
    JsonFields::custom<PendingInvoice>(
        "counters",
        [](PendingInvoice &p, const Json &j, const char *key) {
            if (const Json *counters = optArray(j, key)) {
                for (const Json &c : *counters) {
                    if (!c.is_number())
                        detail::wrongKind(key, "a list of numbers", c);
                    // A count no cart line can hold (an older version's file,
                    // a damaged one) never comes back into the cart.
                    if (!InputBounds::lineCount(c.get<double>()))
                        throw DataFormatError("data format error: a suspended cart's count is beyond what a till takes");
                    p.counters.append(c.get<double>());
                }
            }
        },
        [](const PendingInvoice &p) {
            Json quantities = Json::array();
            for (double c : p.counters)
                quantities.push_back(c);
            return quantities;
        }));
constexpr auto kNumberField = std::make_tuple(field<&PendingInvoice::invoiceNo>("invoice_no"));
// Stored carts keep the status and the date ahead of the lines; the reader
// takes the lines first.
constexpr auto kCartRead = std::tuple_cat(kPlaceFields, kTotalField, kLineFields, kDateField, kStatusField, kNumberField);
constexpr auto kCartWritten =
    std::tuple_cat(kPlaceFields, kStatusField, kTotalField, kDateField, kLineFields, kNumberField);
static_assert(JsonFields::distinct(kCartRead));

} // namespace

PendingInvoice PendingInvoice::fromJson(const Json &j)
{
    return JsonFields::read<PendingInvoice>(j, kCartRead, "a suspended cart");
}

void PendingInvoice::dropCustomerFiguresBeyondBounds()
{
    // An older version stored them unchecked, or the disk changed them: the
    // figure goes rather than the whole cart.
    if (!customer)
        return;
    Customer &c = *customer;
    if (!InputBounds::discountRate(c.discount.value())) {
        qCWarning(lcStore) << "a parked cart's customer discount is outside 0..100; it is dropped";
        c.discount = JsonNumber();
        customerDiscountDropped = true;
    }
    if (!InputBounds::amount(c.points.value()))
        c.points = JsonNumber();
    if (c.creditLimit && !InputBounds::amount(c.creditLimit->value()))
        c.creditLimit.reset();
    if (c.wantedAmount && !InputBounds::amount(c.wantedAmount->value()))
        c.wantedAmount.reset();
}

Json PendingInvoice::toJson() const
{
    return JsonFields::write(*this, kCartWritten);
}

Invoice PendingInvoice::toInv(const std::optional<Init> &init, std::optional<qint64> shiftId) const
{
    const DiscountTotals totals = totalsOf(*this, init);

    Invoice i;
    i.comingFrom = QStringLiteral("POS");
    i.customerId = customer->id;
    // The lines, tax entries and sums as checkout writes them for a live cart.
    applyLines(i, products, totals.lines, requireCustomer(*this).customPrice);
    i.discountRate = JsonNumber(totals.rate); // the customer's rate, as a parked cart records it
    i.invoiceDate = date;
    i.invoiceNo = invoiceNo;
    i.tableId = tableId;
    i.orderId = orderId;
    i.wantedAmount = Money();
    i.shiftId = shiftId;
    i.taxRate = qint64(totals.rate1);
    i.type = QStringLiteral("0");
    return i;
}

Order PendingInvoice::toOrder(const std::optional<Init> &init) const
{
    const DiscountTotals totals = totalsOf(*this, init);
    const double taxes = (totals.tax1 + totals.tax2).toDouble();
    Order o;
    // A parked table's or menu order stays that order on its table.
    o.id = orderId;
    o.tableId = tableId;
    o.date = date;
    o.invoiceDate = date;
    o.orderDate = date;
    o.discount = JsonNumber(totals.discount.toDouble());
    o.discountRate = JsonNumber(totals.rate);
    o.invoiceId = JsonWrite::value(invoiceNo);
    o.products = products;
    o.subTotal = JsonNumber(totals.net.toDouble());
    o.tax = JsonNumber(taxes);
    o.taxVal = JsonNumber(taxes);
    o.fullTax = JsonNumber(taxes);
    o.taxRate = JsonNumber::integer(qint64(totals.rate1));
    o.total = JsonNumber(totals.total.toDouble());
    o.customer = customer;
    return o;
}

PendingInvoice::PendingInvoice() = default;
PendingInvoice::PendingInvoice(const PendingInvoice &) = default;
PendingInvoice::PendingInvoice(PendingInvoice &&) noexcept = default;
PendingInvoice &PendingInvoice::operator=(const PendingInvoice &) = default;
PendingInvoice &PendingInvoice::operator=(PendingInvoice &&) noexcept = default;
PendingInvoice::~PendingInvoice() = default;
