/*
 * Drives an expense voucher from its lines to the posted request and checks each stage against a
 * test back office. Lines are built by small helpers and put into a fresh cubit, whose totals,
 * payment rows and state names are then read back. Saving is checked from both ends: what the back
 * office received, and what the voucher holds afterwards. The fixture supplies the session that
 * each cubit is built on and records the messages shown to the cashier. Payment rows, suppliers
 * and the date are looked at only after the cubit's init() has been called, and the supplier list
 * only once its future has finished.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/model/product.h"
#include "expenses_fixture.h"
#include "manual_clock.h"
#include "core/session/session.h"

namespace {

const QString expensesPath = QStringLiteral("/app/expenses");

// Builds a voucher line without a product behind it. The id decides the kind: with an id it is a
// product, which can merge with a line of the same id; without one it is a free-text item. The
// price goes in as text, so callers can also pass an empty or malformed one.
Items line(std::optional<qint64> id, const QString &price, double count)
{
    Items l;
    l.id = id;
    l.type = id ? ProdType::product : ProdType::item;
    l.price = price;
    l.currentPrice = price;
    l.count = count;
    return l;
}

// "price|count|tax id (- : none chosen)|discount" per line, lines separated by ";".
void addLines(AddExpensesCubit &cubit, const QString &lines)
{
    // Ids count up from 1 within one call, so the lines of one text never merge. A second call on
    // the same cubit would start at 1 again and raise the counts of the existing lines instead of
    // adding new ones.
    qint64 id = 0;
    for (const QString &part : lines.split(QLatin1Char(';'))) {
        const QStringList f = part.split(QLatin1Char('|'));
        QVERIFY(cubit.addProd(line(++id, f[0], f[1].toDouble())));
        // The line just added is the last one; the tax and the discount below are set by that
        // index.
        const qsizetype index = cubit.items().size() - 1;
        if (f[2] != QLatin1String("-"))
            cubit.setTax(TaxType(f[2].toInt() - 1), index);
        if (f[3].toDouble() != 0)
            QVERIFY(cubit.setDiscount(index, Money::of(f[3].toDouble())));
    }
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// gets a restarted fixture with an empty list of shown messages. The cubits are locals of the
// tests and are gone before cleanup() takes the session's user and start-up data away.
class TestAddExpensesCubit : public QObject
{
    Q_OBJECT
    ExpensesFixture bo;

private Q_SLOTS:
    void init() { bo.start(); }
    void cleanup() { bo.stop(); }

    // Each row gives the lines in the format of addLines, then the expected texts. The line taxes
    // and line totals are joined by commas, one entry per line. A line total is before tax and
    // before discount, and the voucher's total is subtotal plus tax minus discount: in "added",
    // 230.00 + 34.50 - 0.00 = 264.50.
    void totals_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("lineTaxes");
        QTest::addColumn<QString>("lineTotals");
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("count");
        // With the tax included, 115 x 2 = 230 already holds it: 230 x 15 / 115 = 30.00, which
        // leaves 200.00 as the line total.
        QTest::newRow("included") << "115|2|1|0" << "30.00" << "200.00" << "200.00" << "30.00" << "0.00" << "230.00" << "2";
        QTest::newRow("added") << "115|2|2|0" << "34.50" << "230.00" << "230.00" << "34.50" << "0.00" << "264.50" << "2";
        QTest::newRow("mixed lines keep their own tax")
            << "115|1|1|0;100|1|2|0" << "15.00,15.00" << "100.00,100.00" << "200.00" << "30.00" << "0.00" << "230.00" << "2";
        // 3 x 10 = 30.00 less 10 once gives 20.00; a discount taken per unit would have brought
        // the total to 0.00.
        QTest::newRow("discount is for the whole line")
            << "10|3|3|10" << "0.00" << "30.00" << "30.00" << "0.00" << "10.00" << "20.00" << "3";
        // The counts add up to 1 + 2.5 + 3 = 6.5, shown with two decimals, while a whole count is
        // shown without any.
        QTest::newRow("fractional counts") << "10|1|4|0;10|2.5|4|0;10|3|4|0" << "0.00,0.00,0.00" << "10.00,25.00,30.00"
                                           << "65.00" << "0.00" << "0.00" << "65.00" << "6.50";
        QTest::newRow("no rate chosen counts as 0") << "50|1|-|0" << "0.00" << "50.00" << "50.00" << "0.00" << "0.00"
                                                    << "50.00" << "1";
        // An empty price is accepted as 0, unlike a malformed one such as "5x", which addProd
        // refuses.
        QTest::newRow("empty price counts as 0") << "|2|1|0" << "0.00" << "0.00" << "0.00" << "0.00" << "0.00" << "0.00" << "2";
        // As a double, 1.005 lies slightly below the half, so plain binary rounding would give
        // 1.00; this row holds the rounding to 1.01.
        QTest::newRow("half a halala rounds up") << "1.005|1|4|0" << "0.00" << "1.01" << "1.01" << "0.00" << "0.00" << "1.01" << "1";
        // Line taxes of 0.156 each show as 0.16: the voucher's tax is the sum of the
        // rounded lines (0.48, not 0.47), so the posted tax equals its lines.
        QTest::newRow("voucher tax equals its lines") << "1.04|1|2|0;1.04|1|2|0;1.04|1|2|0" << "0.16,0.16,0.16"
                                                      << "1.04,1.04,1.04" << "3.12" << "0.48" << "0.00" << "3.60" << "3";
        // Here the half goes through Money::of as a double, not as price text. It becomes 1.01
        // before it is taken off: 10.00 - 1.01 = 8.99.
        QTest::newRow("a discount of half a halala") << "10|1|4|1.005" << "0.00" << "10.00" << "10.00" << "0.00" << "1.01"
                                                     << "8.99" << "1";
    }
    void totals()
    {
        QFETCH(QString, lines);
        AddExpensesCubit cubit{bo.session};
        // The returned future is not awaited: the first payment row, needed at the end of this
        // test, is already there when init() returns.
        cubit.init();
        addLines(cubit, lines);
        QStringList taxes;
        QStringList totals;
        for (const Items &l : cubit.items()) {
            taxes << l.tax.value_or(QString());
            totals << l.lineTotal;
        }
        QTEST(taxes.join(','), "lineTaxes");
        QTEST(totals.join(','), "lineTotals");
        QTEST(cubit.subTotalText(), "subTotal");
        QTEST(cubit.taxText(), "tax");
        QTEST(cubit.discountText(), "discount");
        QTEST(cubit.totalText(), "total");
        QTEST(cubit.countText(), "count");
        // The line discounts posted are the ones the voucher takes off.
        Money posted;
        for (const Items &l : cubit.request().items) {
            // A posted discount must already be rounded to two decimals, so rounding it again
            // changes nothing: 1.005 is posted as 1.01. The sum of the lines then matches the
            // voucher's discount exactly.
            const double discount = l.toJson()["dis_val"].get<double>();
            QCOMPARE(discount, Money::of(discount).toDouble());
            posted += Money::of(discount);
        }
        QCOMPARE(posted.text(), cubit.discountText());
        // Every change of the lines puts the total in the first payment row.
        QCOMPARE(cubit.payments().first().amount, cubit.totalText());
        QCOMPARE(cubit.remaining().toDouble(), 0.0);
    }

    // The tax kind chosen with a product is the tax the line counts: 20.00
    // "not included" is 3.00 of tax on top (23.00), "included" takes 2.61
    // out of it (20.00), whatever the product's own tax says.
    void headerTaxKindIsTheLinesTax_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("total");
        QTest::newRow("not included") << int(TaxType::vatNotIncluded) << "3.00" << "20.00" << "23.00";
        QTest::newRow("included") << int(TaxType::vatIncluded) << "2.61" << "17.39" << "20.00";
        QTest::newRow("exempt") << int(TaxType::vatExempt) << "0.00" << "20.00" << "20.00";
    }
    void headerTaxKindIsTheLinesTax()
    {
        QFETCH(int, kind);
        AddExpensesCubit cubit{bo.session};
        cubit.init();
        // The product's own setting is tried both ways, and the expected tax stays the same. Each
        // line is deleted before the next is added, so the last line is also the only one.
        for (bool ownIncluded : {true, false}) {
            Product juice = Product::fromJson(Json{{"id", ownIncluded ? 1 : 2}, {"ar_name", "عصير"}, {"price", 4},
                                                   {"tax_rate", 15}, {"tax_type", ownIncluded}, {"tax_status", 1}});
            cubit.addProd(Items::fromProduct(juice, QStringLiteral("20"), 1, TaxType(kind)));
            QTEST(cubit.items().last().tax.value_or(QString()), "tax");
            QCOMPARE(cubit.items().last().taxId, kind + 1);
            cubit.deleteProduct(0);
        }
        // A product with a rate of 0 still gets the tax of the chosen kind, 3.00 on top of 20 for
        // "not included". The price is the text passed in, 20, not the product's own 4.
        Product juice = Product::fromJson(Json{{"id", 1}, {"ar_name", "عصير"}, {"price", 4}, {"tax_rate", 0}});
        cubit.addProd(Items::fromProduct(juice, QStringLiteral("20"), 1, TaxType(kind)));
        QTEST(cubit.taxText(), "tax");
        QTEST(cubit.subTotalText(), "subTotal");
        QTEST(cubit.totalText(), "total");
        QCOMPARE(cubit.request().payments.first().amount.value_or(Money()).toDouble(), cubit.totalText().toDouble());
    }

    // Every refusal must leave lines and totals as they were, so the total is noted first and
    // compared after the whole series of bad calls. The last state recorded by the spy tells a
    // merge from a new line.
    void linesMergeAndRefuseBadInput()
    {
        AddExpensesCubit cubit{bo.session};
        QSignalSpy states(&cubit, &Cubit::stateChanged);
        QVERIFY(cubit.addProd(line(12, "10", 1)));
        QVERIFY(cubit.addProd(line(12, "99", 5))); // the same product: its line gains 1, the new one is dropped
        QCOMPARE(cubit.items().size(), 1);
        QCOMPARE(cubit.items()[0].count, 2.0);
        QCOMPARE(cubit.items()[0].currentPrice, QStringLiteral("10"));
        QCOMPARE(states.last().first().toString(), QStringLiteral("IncreaseCounter"));
        QVERIFY(cubit.addProd(line(std::nullopt, "3", 1)));
        QVERIFY(cubit.addProd(line(std::nullopt, "3", 1))); // free-text items never merge
        QCOMPARE(cubit.items().size(), 3);
        QCOMPARE(states.last().first().toString(), QStringLiteral("AddProduct"));

        // Counts of 0 or below and negative prices are refused; the voucher is unchanged.
        const QString total = cubit.totalText();
        // The ids 20 to 22 are not in the voucher yet. With id 12 the line would merge, and its
        // own count and price would not matter.
        QVERIFY(!cubit.addProd(line(20, "5", 0)));
        QVERIFY(!cubit.addProd(line(21, "-5", 1)));
        QVERIFY(!cubit.addProd(line(22, "5x", 1)));
        QCOMPARE(bo.shown.last(), qMakePair(QStringLiteral("toast"), QStringLiteral("expense_invalid_line")));
        QVERIFY(!cubit.increaseCounter(0, QStringLiteral("0")));
        QVERIFY(!cubit.increaseCounter(0, QStringLiteral("-1")));
        QVERIFY(!cubit.increaseCounter(0, QStringLiteral("two")));
        // There is no line at index 7; an index out of range is refused, like a bad value.
        QVERIFY(!cubit.increaseCounter(7));
        QVERIFY(!cubit.setPrice(0, QStringLiteral("-0.01")));
        QVERIFY(!cubit.setDiscount(0, Money::of(-1)));
        QCOMPARE(cubit.items().size(), 3);
        QCOMPARE(cubit.items()[0].count, 2.0);
        QCOMPARE(cubit.totalText(), total);

        // A count given as text replaces the old one: 2.5 x 4 = 10.00, plus the two free-text
        // lines of 3.00, makes 16.00.
        QVERIFY(cubit.increaseCounter(0, QStringLiteral("2.5")));
        QVERIFY(cubit.setPrice(0, QStringLiteral("4")));
        QCOMPARE(cubit.subTotalText(), QStringLiteral("16.00"));
        cubit.deleteProduct(0);
        QCOMPARE(cubit.subTotalText(), QStringLiteral("6.00"));
        QCOMPARE(states.last().first().toString(), QStringLiteral("DeleteProduct"));
    }

    void paymentRows()
    {
        AddExpensesCubit cubit{bo.session};
        cubit.init();
        QCOMPARE(cubit.payments().size(), 1);
        QCOMPARE(cubit.payments()[0].method->id, std::optional<qint64>(2)); // the first method
        QCOMPARE(cubit.payments()[0].account->id, std::optional<qint64>(11)); // cash: the till
        addLines(cubit, "100|1|4|0");
        // The amount is kept as typed, "50" and not "50.00", and the refused texts below leave it
        // alone.
        QVERIFY(cubit.setAmount(0, "50"));
        QCOMPARE(cubit.remaining().toDouble(), 50.0);
        QVERIFY(!cubit.setAmount(0, "-5"));
        QVERIFY(!cubit.setAmount(0, "5o"));
        QCOMPARE(cubit.payments()[0].amount, QStringLiteral("50"));

        QVERIFY(cubit.addPayment());
        QVERIFY(cubit.addPayment()); // the remaining is not recomputed between additions
        QCOMPARE(cubit.payments()[1].amount, QStringLiteral("50.00"));
        QCOMPARE(cubit.payments()[2].amount, QStringLiteral("50.00"));
        QCOMPARE(cubit.payments()[1].account->id, std::optional<qint64>(11)); // added rows: the first method's account
        // A row's account follows its method: Mada on the bank account, cash back on the till.
        const auto methods = cubit.offeredMethods();
        QCOMPARE(methods.size(), 2); // cash and Mada; credit pays no expense
        cubit.setPaymentMethod(methods[1], 1);
        QCOMPARE(cubit.payments()[1].account->id, std::optional<qint64>(12));
        QCOMPARE(cubit.offeredAccounts(methods[1]).first().id, std::optional<qint64>(12));
        cubit.setPaymentMethod(methods[0], 1);
        QCOMPARE(cubit.payments()[1].account->id, std::optional<qint64>(11));
        // The voucher has three rows by now, and a fourth is refused with a toast.
        QVERIFY(!cubit.addPayment());
        QCOMPARE(bo.shown.last(), qMakePair(QStringLiteral("toast"), QStringLiteral("cantAddPayments")));

        // Removing a row shares the total out again: the first row takes all 100.00 and the other
        // one falls to 0.00, whatever they held before.
        QVERIFY(cubit.removePayment(2));
        QCOMPARE(cubit.payments()[0].amount, QStringLiteral("100.00"));
        QCOMPARE(cubit.payments()[1].amount, QStringLiteral("0.00"));
        QCOMPARE(cubit.remaining().toDouble(), 0.0);

        // Overpaid: a new row is offered 0.00, never a negative amount.
        QVERIFY(cubit.setAmount(1, "20.10"));
        QVERIFY(cubit.setAmount(0, "80.10"));
        // remaining() itself does go below zero: 100.00 - (20.10 + 80.10) = -0.20.
        QCOMPARE(cubit.remaining().toDouble(), -0.2);
        QVERIFY(cubit.addPayment());
        QCOMPARE(cubit.payments()[2].amount, QStringLiteral("0.00"));

        QVERIFY(cubit.removePayment(2));
        QVERIFY(cubit.removePayment(1));
        QVERIFY(!cubit.removePayment(0)); // the voucher keeps one row
        QCOMPARE(cubit.payments().size(), 1);
    }

    void savePostsTheVoucherAndStartsAfresh()
    {
        AddExpensesCubit cubit{bo.session};
        QSignalSpy states(&cubit, &Cubit::stateChanged);
        await(cubit.init());
        QCOMPARE(cubit.suppliers()->size(), 3);
        // The supplier is already selected once the list has loaded; the test picks none.
        QCOMPARE(cubit.selectedSupplier()->id, std::optional<qint64>(5));
        Product sugar = Product::fromJson(Json{{"id", 12}, {"ar_name", "سكر"}, {"price", 120}, {"unit_id", 3}, {"tax_rate", 15},
                                               {"tax_type", false}, {"tax_status", 0}});
        QVERIFY(cubit.addProd(Items::fromProduct(sugar, QStringLiteral("115"), 2, TaxType::vatNotIncluded)));
        // Changes the kind after the line was added. The posted line must follow the later choice:
        // tax_id 1, tax_type true and 30.00 of tax inside the 230.00.
        cubit.setTax(TaxType::vatIncluded, 0);
        cubit.setInvoiceNo(QStringLiteral("INV-9"));
        cubit.setReceiptNumber(QStringLiteral("R-3"));
        cubit.selectDate(QDate(2024, 3, 5));
        QCOMPARE(cubit.dateText(), QStringLiteral("Tue, 3/5/2024"));
        cubit.selectDate(std::nullopt); // a cancelled pick keeps the date
        cubit.setInvoice(QByteArray("PNG"));
        cubit.setReceipt(QByteArray("JPG"));
        // Passing no picture keeps the earlier one, so the receipt is still posted below.
        cubit.setReceipt(std::nullopt);

        // A second tap while the first post is on its way posts nothing.
        QFuture<bool> saved = cubit.addExpenses();
        QVERIFY(!await(cubit.addExpenses()));
        QVERIFY(await(saved));
        const auto posted = bo->requestsTo(expensesPath);
        QCOMPARE(posted.size(), 1);
        // The whole body is compared as text, so the order of the keys and the form of each value
        // count too: "total" is a string, while a payment's "amount" is a number.
        QCOMPARE(QString::fromStdString(posted[0].json.dump()),
                 QStringLiteral(
                     R"({"items":[{"id":12,"price":"115","tax_status":1,"unit_id":3,"tax_rate":15,"tax_type":true,)"
                     R"("tax_id":1,"count":2.0,"type":"product","dis_val":0.0,"tax":"30.00","text":"سكر"}],)"
                     R"("payments":[{"amount":230.0,"method_id":"2","account_id":"11"}],"tax_rate":15,"tax_val":"30.00",)"
                     R"("payedTo":"مؤسسة التوريدات الحديثة","discount":null,"discount_rate":null,"discount_type":null,)"
                     R"("supplier_id":5,"invoice_no":"INV-9","store_id":7,"date":"2024-03-05","count":"2",)"
                     R"("receipt_number":"R-3","invoice_images":[{"file":"UE5H"}],"receipt_image":"SlBH",)"
                     R"("type_expense":"expenses","shift_id":41,"total":"230.00","sub_total":"200.00","return_invoice":null})"));
        QVERIFY(states.contains(QVariantList{QStringLiteral("AddExpensesLoading")}));
        QVERIFY(states.contains(QVariantList{QStringLiteral("AddExpensesDone")}));

        // A fresh voucher: lines, totals, number, date and payments start again; receipt number and pictures stay.
        QVERIFY(cubit.items().isEmpty());
        QCOMPARE(cubit.totalText(), QStringLiteral("0.00"));
        QCOMPARE(cubit.countText(), QStringLiteral("0"));
        QVERIFY(cubit.invoiceNo().isEmpty());
        QCOMPARE(cubit.selectedDate(), QDate::currentDate());
        QCOMPARE(cubit.payments().size(), 1);
        QVERIFY(cubit.payments()[0].amount.isEmpty());
        QCOMPARE(cubit.receiptNumber(), QStringLiteral("R-3"));
        QCOMPARE(cubit.invoiceImage(), std::optional<QByteArray>("PNG"));
    }

    // A voucher begun a few seconds before midnight and saved after it is
    // posted with the day it showed; the fresh voucher after the save takes
    // the new day.
    void voucherSavedAcrossMidnight()
    {
        // The clock is set up before the cubit, so init() already takes its date from it.
        ManualClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 50)), bo.session);
        AddExpensesCubit cubit{bo.session};
        await(cubit.init());
        QCOMPARE(cubit.selectedDate(), QDate(2026, 12, 31));
        addLines(cubit, "10|1|4|0");
        cubit.setInvoiceNo(QStringLiteral("INV-11"));
        clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
        QVERIFY(await(cubit.addExpenses()));
        const auto posted = bo->requestsTo(expensesPath);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].json["date"].get<std::string>(), std::string("2026-12-31"));
        QCOMPARE(cubit.selectedDate(), QDate(2027, 1, 1));
    }

    void failedSaveKeepsTheVoucher()
    {
        AddExpensesCubit cubit{bo.session};
        await(cubit.init());
        // The lines come to 10 + 2 x 20 = 50.00. The rows set below pay nothing and 40, which is
        // 10 short, so the back office refuses the voucher.
        addLines(cubit, "10|1|4|0;20|2|4|0");
        QVERIFY(cubit.setAmount(0, ""));
        QVERIFY(cubit.addPayment());
        QVERIFY(cubit.setAmount(1, "40"));
        cubit.setInvoiceNo(QStringLiteral("INV-10"));
        // An empty amount is posted as 0; the back office refuses payments that miss the total.
        QCOMPARE(cubit.request().toJson()["payments"][0]["amount"].dump(), std::string("0.0"));
        QVERIFY(!await(cubit.addExpenses()));
        QCOMPARE(bo.shown.last(), qMakePair(QStringLiteral("toast"), QStringLiteral("[The payments must equal the total.]")));
        // The second failure is of another kind: a refusal shows the back office's message as a
        // toast, a lost connection shows an error dialog. The faults are cleared only after the
        // call has failed, because the transport sends again.
        bo.dropNext("POST", expensesPath);
        QVERIFY(!await(cubit.addExpenses()));
        bo->clearFaults();
        QCOMPARE(bo.shown.last().first, QStringLiteral("errorDialog"));
        QCOMPARE(cubit.items().size(), 2);
        QCOMPARE(cubit.totalText(), QStringLiteral("50.00"));
        QCOMPARE(cubit.payments().size(), 2);
        QCOMPARE(cubit.payments()[1].amount, QStringLiteral("40"));
        QCOMPARE(cubit.invoiceNo(), QStringLiteral("INV-10"));
        // The state after a failed save is the same as after a good one; only the future's result
        // tells them apart.
        QCOMPARE(cubit.state(), QStringLiteral("AddExpensesDone"));
    }

    void closedHolderIgnoresLateReplies()
    {
        // A supplier failure shows nothing and leaves the list absent.
        bo.dropNext("GET", QStringLiteral("/api/supplier-selection"));
        AddExpensesCubit failed{bo.session};
        await(failed.init());
        // Cleared before the second cubit starts, so that its missing list comes from close() and
        // not from another dropped request.
        bo->clearFaults();
        QVERIFY(!failed.suppliers());
        QVERIFY(bo.shown.isEmpty());

        AddExpensesCubit cubit{bo.session};
        QFuture<void> loading = cubit.init();
        // Closed while the supplier request is still out. The future must finish all the same, and
        // the reply must leave the list unset.
        cubit.close();
        await(loading);
        QVERIFY(!cubit.suppliers());
    }
};

QTEST_MAIN(TestAddExpensesCubit)
#include "tst_add_expenses_cubit.moc"
