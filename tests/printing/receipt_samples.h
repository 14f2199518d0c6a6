#pragma once

// A posted sale and what its printouts read, shared by the printing tests.

#include "core/pricing/cart_pricing.h"
#include "core/helpers/invoice/receipt_data.h"
#include "core/pricing/money.h"
#include "core/pricing/sale_figures.h"
#include "core/model/category.h"
#include "core/model/invoice.h"

namespace receipt_samples {

inline Category category(qint64 id, const QString &ar, const QString &en)
{
    Category c;
    c.id = id;
    c.arName = ar;
    c.enName = en;
    return c;
}

// A catalogue product: its price with 15 % VAT contained in it.
inline Product product(qint64 id, const QString &ar, const QString &en, double price, QList<Category> cats)
{
    Product p;
    p.id = id;
    p.arName = ar;
    p.enName = en;
    p.oPrice = price;
    p.taxRate = 15;
    p.taxType = true;
    p.taxNum = 1;
    p.taxName = QStringLiteral("VAT 15% / ضريبة القيمة المضافة");
    p.categories = std::move(cats);
    return p;
}

// Two coffees at 34.50 and a date cake at 46.00, VAT included, for a
// customer with 10 % off, priced and written by the cart's and checkout's
// own code: sub 100.00, discount 10.00, tax 13.50, total 103.50. Paid 50 in
// cash and the rest by card.
inline Invoice sale()
{
    const Category drinks = category(7, QStringLiteral("مشروبات"), QStringLiteral("Drinks"));
    const Category food = category(9, QStringLiteral("مأكولات"), QStringLiteral("Food"));
    const QList<Product> lines{product(1, QStringLiteral("قهوة عربية"), QStringLiteral("Arabic coffee"), 34.5, {drinks}),
                               product(2, QStringLiteral("كعكة التمر"), QStringLiteral("Date cake"), 46, {food, drinks})};
    CartPricing rules;
    rules.customer.id = 5;
    rules.customer.discount = JsonNumber(10.0);
    Invoice s;
    s.invoiceNo = QStringLiteral("INV-1042");
    s.invoiceDate = QStringLiteral("2026-12-14 10:30:00.000");
    applyLines(s, lines, rules.price(lines, {2, 1}), rules.customer.customPrice);
    Payments cash;
    cash.amount = Money::fromHalalas(5000);
    cash.methodId = QStringLiteral("2");
    Payments card;
    card.amount = *s.total - Money::fromHalalas(5000);
    card.methodId = QStringLiteral("4");
    s.payments = QList<Payments>{cash, card};
    s.paymentStatus = 1;
    s.customerId = 5;
    return s;
}

inline ReceiptData data()
{
    ReceiptData d;
    Init init;
    Store store;
    store.arName = QStringLiteral("متجر زورفي");
    store.enName = QStringLiteral("Zorvi Store");
    store.taxNumber = Json("310123456700003");
    store.commercialNum = Json("1010101010");
    store.address = Json("الرياض - شارع الملك فهد");
    init.store = store;
    init.currency = QStringLiteral("SAR");
    PaymentMethods cash;
    cash.id = 2;
    cash.arName = QStringLiteral("نقدي");
    cash.enName = QStringLiteral("Cash");
    PaymentMethods visa;
    visa.id = 4;
    visa.arName = QStringLiteral("فيزا");
    visa.enName = QStringLiteral("Visa");
    init.paymentMethods = QList<PaymentMethods>{cash, visa};
    d.init = init;
    Customer c;
    c.id = 5;
    c.arName = QStringLiteral("محمد أحمد");
    c.phone = QStringLiteral("0500000000");
    d.customers = {c};
    User u;
    u.number = QStringLiteral("E-7");
    u.arName = QStringLiteral("سارة");
    d.user = u;
    return d;
}

} // namespace receipt_samples
