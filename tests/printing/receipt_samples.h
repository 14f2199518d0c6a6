#pragma once

// A posted sale and what its printouts read, shared by the printing tests.

#include "core/helpers/invoice/receipt_data.h"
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

inline Product product(qint64 id, const QString &ar, const QString &en, double count, double net, QList<Category> cats)
{
    Product p;
    p.id = id;
    p.arName = ar;
    p.enName = en;
    p.count = count;
    p.oPrice = net;
    p.sellingPrice = net;
    p.categories = std::move(cats);
    return p;
}

// 115 tax included with 10 % off: sub 100.00, discount 10.00, tax 13.50,
// total 103.50. Paid 50 in cash and the rest by card.
inline Invoice sale()
{
    const Category drinks = category(7, QStringLiteral("مشروبات"), QStringLiteral("Drinks"));
    const Category food = category(9, QStringLiteral("مأكولات"), QStringLiteral("Food"));
    Invoice s;
    s.invoiceNo = QStringLiteral("INV-1042");
    s.invoiceDate = QStringLiteral("2026-12-14 10:30:00.000");
    s.products = QList<Product>{product(1, QStringLiteral("قهوة عربية"), QStringLiteral("Arabic coffee"), 2, 30, {drinks}),
                                product(2, QStringLiteral("كعكة التمر"), QStringLiteral("Date cake"), 1, 40, {food, drinks})};
    s.subTotal = 100.0;
    s.discount = JsonNumber(10.0);
    Tax vat;
    vat.name = QStringLiteral("VAT 15% / ضريبة القيمة المضافة");
    vat.rate = 15;
    vat.tax = 13.5;
    s.taxesType = {vat};
    s.tax = 13.5;
    s.total = 103.5;
    Payments cash;
    cash.amount = 50;
    cash.methodId = QStringLiteral("2");
    Payments card;
    card.amount = 53.5;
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
