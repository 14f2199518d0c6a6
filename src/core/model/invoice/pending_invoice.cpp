#include "core/model/invoice/pending_invoice.h"

#include <QMap>

#include "core/pricing/cart_pricing.h"
#include "core/pricing/discount_calculator.h"
#include "core/pricing/sale_figures.h"
#include "core/pricing/money.h"
#include "core/model/invoice.h"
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
void restoreLineChoices(QList<Product> &lines, const Json &cart, const std::optional<QString> &priceList)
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

} // namespace

PendingInvoice PendingInvoice::fromJson(const Json &j)
{
    requireObject(j, "a suspended cart");
    PendingInvoice p;
    p.customer = Customer::fromJson(requiredObject(j, "customer"));
    p.tableId = optInt(j, "table_id");
    p.orderId = optInt(j, "order_id");
    p.total = anyValue(j, "total");
    p.products = optList<Product>(j, "products").value_or(QList<Product>());
    restoreLineChoices(p.products, j, p.customer->customPrice);
    qCDebug(lcStore) << "suspended cart products:" << p.products.size();
    if (const Json *counters = optArray(j, "counters")) {
        for (const Json &c : *counters) {
            if (!c.is_number())
                detail::wrongKind("counters", "a list of numbers", c);
            p.counters.append(c.get<double>());
        }
    }
    p.date = optString(j, "date");
    p.status = optBool(j, "status");
    p.invoiceNo = optString(j, "invoice_no");
    return p;
}

Json PendingInvoice::toJson() const
{
    using JsonWrite::value;
    Json j = Json::object();
    j["customer"] = customer ? customer->toJson() : Json(nullptr);
    j["table_id"] = value(tableId);
    j["order_id"] = value(orderId);
    j["status"] = value(status);
    j["total"] = total;
    j["date"] = value(date);
    Json list = Json::array();
    for (const Product &product : products)
        list.push_back(product.toJson());
    j["products"] = std::move(list);
    Json quantities = Json::array();
    for (double c : counters)
        quantities.push_back(c);
    j["counters"] = std::move(quantities);
    j["invoice_no"] = value(invoiceNo);
    return j;
}

Invoice PendingInvoice::toInv(const std::optional<Init> &init, std::optional<qint64> shiftId) const
{
    const DiscountTotals totals = totalsOf(*this, init);

    Invoice i;
    i.comingFrom = QStringLiteral("POS");
    i.customerId = customer->id;
    // The lines, tax entries and sums as checkout writes them for a live cart.
    applyLines(i, products, totals.lines);
    i.discountRate = JsonNumber(totals.rate); // the customer's rate, as a parked cart records it
    i.invoiceDate = date;
    i.invoiceNo = invoiceNo;
    i.tableId = tableId;
    i.orderId = orderId;
    i.wantedAmount = 0.0;
    i.shiftId = shiftId;
    i.taxRate = qint64(totals.rate1);
    i.type = QStringLiteral("0");
    return i;
}

Order PendingInvoice::toOrder(const std::optional<Init> &init) const
{
    const DiscountTotals totals = totalsOf(*this, init);
    const double taxes = Money::round2(totals.tax1 + totals.tax2);
    Order o;
    o.date = date;
    o.invoiceDate = date;
    o.orderDate = date;
    o.discount = JsonNumber(totals.discount);
    o.discountRate = JsonNumber(totals.rate);
    o.invoiceId = JsonWrite::value(invoiceNo);
    o.products = products;
    o.subTotal = JsonNumber(totals.net);
    o.tax = JsonNumber(taxes);
    o.taxVal = JsonNumber(taxes);
    o.fullTax = JsonNumber(taxes);
    o.taxRate = JsonNumber::integer(qint64(totals.rate1));
    o.total = JsonNumber(totals.total);
    o.customer = customer;
    return o;
}

PendingInvoice::PendingInvoice() = default;
PendingInvoice::PendingInvoice(const PendingInvoice &) = default;
PendingInvoice::PendingInvoice(PendingInvoice &&) noexcept = default;
PendingInvoice &PendingInvoice::operator=(const PendingInvoice &) = default;
PendingInvoice &PendingInvoice::operator=(PendingInvoice &&) noexcept = default;
PendingInvoice::~PendingInvoice() = default;
