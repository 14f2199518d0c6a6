#include "core/model/invoice/pending_invoice.h"

#include <QMap>

#include "core/helpers/discount_calculator.h"
#include "core/model/invoice.h"
#include "core/model/tables/order.h"
#include "core/utils/app_globals.h"
#include "core/utils/log.h"

using namespace JsonRead;

namespace {

const Customer &requireCustomer(const PendingInvoice &p)
{
    if (!p.customer)
        throw DataFormatError("data format error: the suspended cart has no customer");
    return *p.customer;
}

DiscountTotals totalsOf(const PendingInvoice &p)
{
    const Customer &customer = requireCustomer(p);
    return getDiscount(p.counters, customer.discount.value(), integerEntries(customer.notAllowCats),
                       integerEntries(customer.notAllowProducts), p.products);
}

// Adds one tax amount to the entry of its tax number (a new entry at the end
// for a number not seen yet).
void addTax(QList<Tax> &taxes, qint64 taxNum, double amount, std::optional<qint64> rate,
            const std::optional<QString> &name)
{
    for (Tax &t : taxes) {
        if (t.taxNum == taxNum) {
            t.tax = t.tax.value_or(0) + amount;
            return;
        }
    }
    taxes.append(Tax{taxNum, name, rate, amount});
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

Invoice PendingInvoice::toInv() const
{
    const DiscountTotals totals = totalsOf(*this);

    // Tax totals per tax number in order of first appearance; the products'
    // stored per-unit amounts as they are.
    QList<Tax> taxes;
    for (const Product &product : products) {
        if (product.taxNum)
            addTax(taxes, *product.taxNum, product.tax.value(), product.taxRate, product.taxName);
        if (product.taxNum2)
            addTax(taxes, *product.taxNum2, product.tax2.value(), product.taxRate2, product.taxName2);
    }

    Invoice i;
    i.comingFrom = QStringLiteral("POS");
    i.customerId = customer->id;
    i.discount = JsonNumber(totals.discount);
    i.discountRate = JsonNumber(totals.rate);
    i.invoiceDate = date;
    i.invoiceNo = invoiceNo;
    i.products = products;
    i.subTotal = totals.net;
    i.tax = totals.tax1 + totals.tax2;
    i.taxesType = taxes;
    i.total = totals.total;
    i.tableId = tableId;
    i.orderId = orderId;
    i.wantedAmount = 0.0;
    const auto &session = AppGlobals::currentUser;
    if (session && session->user)
        i.shiftId = session->user->shiftId;
    i.taxRate = qint64(totals.rate1);
    i.type = QStringLiteral("0");
    return i;
}

Order PendingInvoice::toOrder() const
{
    const DiscountTotals totals = totalsOf(*this);
    const double taxes = totals.tax1 + totals.tax2;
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
