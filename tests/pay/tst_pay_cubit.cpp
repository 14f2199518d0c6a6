#include <QPromise>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "core/utils/app_localizations.h"

#include "core/dto/credit_payment_dto.h"
#include "core/repository/coupon_check.h"
#include "core/model/credit_invoice.h"
#include "core/model/invoice.h"
#include "core/repository/shifts_repository.h"
#include "core/cubit/home/invoice/completed_sale.h"
#include "core/cubit/home/invoice/terminal_purchase.h"
#include "core/helpers/geidea/geidea_helper.h"
#include "core/helpers/geidea/local_socket_card_terminal.h"
#include "faulty_disk.h"
#include "pay_fixture.h"
#include "terminal_simulator.h"
#include <QTemporaryDir>
#include "core/session/session.h"

using namespace pay_test;
using Fault = BackOffice::Fault;
Q_DECLARE_METATYPE(TerminalSimulator::Mode)

namespace {

Customer customer(qint64 id, double points = 0, double discount = 0)
{
    Customer c;
    c.id = id;
    c.enName = QStringLiteral("Customer %1").arg(id);
    c.points = JsonNumber(points);
    c.discount = JsonNumber(discount);
    return c;
}

qint64 sumOf(const Json &list, const char *key)
{
    qint64 s = 0;
    for (const Json &e : list)
        s += h(e[key]);
    return s;
}

} // namespace

class TestPayCubit : public QObject
{
    Q_OBJECT

    std::unique_ptr<PayFixture> fx;

    // The posted sale adds up: sub total - discount + tax = total, "tax" is
    // the sum of the tax entries, the payments cover the total.
    static void checkSums(const Json &sale)
    {
        QCOMPARE(h(sale["sub_total"]) - h(sale["discount"]) + h(sale["tax"]), h(sale["total"]));
        QCOMPARE(sumOf(sale["taxes_type"], "tax"), h(sale["tax"]));
        QVERIFY(sumOf(sale["payments"], "amount") >= h(sale["total"]));
    }

private Q_SLOTS:
    void initTestCase() { FaultyDisk::install(LocalStore::sqliteVfs); }
    void init() { fx = std::make_unique<PayFixture>(); }
    void cleanup()
    {
        FaultyDisk::heal();
        SettingsRepository(fx->session.store()).saveGeideaOption(false);
        fx.reset();
    }

    // 100.30 paid as 50.10 + 50.20 is exact; a halala short is refused.
    void splitPaymentIsExactInHalalas()
    {
        fx->add(product(1, 100.30, true));
        fx->openPay();
        QCOMPARE(fx->pay.amountTexts(), QList<QString>{"100.30"});
        fx->pay.selectPaymentMethod(PaymentMethod::multipayment);
        fx->pay.setAmountText(0, "50.10");
        fx->pay.getRemaining();
        fx->pay.addPayment();
        QCOMPARE(fx->pay.amountTexts(), (QList<QString>{"50.10", "50.20"}));
        fx->pay.addPayment(); // a third row is refused
        QCOMPARE(fx->pay.amountTexts().size(), 2);
        QVERIFY(fx->feedback.toasts.contains("cantAddPayments"));

        fx->pay.setAmountText(1, "50.19");
        fx->pay.getRemaining();
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QVERIFY(fx->feedback.toasts.contains("paidLessThanTotal"));
        QVERIFY(fx->posts().isEmpty());

        fx->pay.setAmountText(1, "50.20");
        fx->pay.getRemaining();
        QCOMPARE(fx->pay.remaining().toDouble(), 0.0);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json sale = fx->lastPosted();
        QCOMPARE(h(sale["total"]), 10030);
        QCOMPARE(sumOf(sale["payments"], "amount"), 10030);
        QCOMPARE(sale["payment_status"].get<int>(), 1);
        QCOMPARE(QString::fromStdString(sale["invoice_no"].get<std::string>()), QStringLiteral("inv-1043"));
        checkSums(sale);
        QVERIFY(fx->cart.selectedProducts().isEmpty());
        QCOMPARE(fx->feedback.closed, 1);
    }

    // A sale recorded with printing ends in "SaleCompleted": it carries the
    // sale and what its receipt reads of the cart (the customer chosen, the
    // pay row), and the cart is cleared and the success announced only once
    // the listener's printing is over. Without a listener it goes on at once.
    void completedSaleWaitsForItsPrinting()
    {
        fx->useCustomers({customer(1), customer(9)});
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10)); // 11.50
        fx->openPay();
        QPromise<void> printed;
        printed.start();
        std::optional<CompletedSale> seen;
        auto listener = std::make_unique<QObject>();
        connect(&fx->pay, &Cubit::stateChanged, listener.get(), [&](const QString &state) {
            if (state != QStringLiteral("SaleCompleted") || !fx->pay.completedSale())
                return;
            seen = *fx->pay.completedSale();
            seen->printUntil(printed.future());
        });
        QFuture<void> done = fx->pay.finishPayment(nullptr, true);
        waitUntil([&] { return seen.has_value() || done.isFinished(); });
        QVERIFY(seen);
        const Json posted = fx->lastPosted();
        QCOMPARE(seen->sale.invoiceNo.value_or(QString()), QString::fromStdString(posted["invoice_no"].get<std::string>()));
        QCOMPARE(seen->receipt.selectedCustomer.value_or(Customer()).id, std::optional<qint64>(9));
        QCOMPARE(seen->receipt.payRowMethodId.value_or(QString()),
                 QString::fromStdString(posted["payments"][0]["method_id"].get<std::string>()));
        QCOMPARE(fx->pay.state(), QStringLiteral("SaleCompleted"));
        QCOMPARE(fx->cart.selectedProducts().size(), 1);
        QVERIFY(!done.isFinished());
        printed.finish();
        await(done);
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QVERIFY(fx->cart.selectedProducts().isEmpty());
        QVERIFY(!fx->pay.completedSale());

        listener.reset();
        fx->add(product(1, 10));
        fx->openPay();
        fx->finish(true);
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QVERIFY(fx->states.contains(QStringLiteral("SaleCompleted")));
        QVERIFY(fx->cart.selectedProducts().isEmpty());
    }

    // A row whose method changes takes that method's account (the one its
    // account list shows first) unless the one it holds is offered too:
    // Cash 5.00 on the till and Mada on the bank account, never swapped.
    void splitRowsKeepTheirMethodsAccount()
    {
        fx->add(product(1, 100.30, true));
        fx->openPay();
        fx->pay.selectPaymentMethod(PaymentMethod::multipayment);
        const auto cash = fx->pay.offeredMethod(PayCubit::cashMethodId);
        const auto mada = fx->pay.offeredMethod(PayCubit::madaMethodId);
        QVERIFY(cash && mada);
        QCOMPARE(fx->pay.paymentAccounts().value(0).id, std::optional<qint64>(12)); // Mada's: the bank account
        fx->pay.setPaymentMethod(*cash, 0);
        QCOMPARE(fx->pay.paymentAccounts().value(0).id, std::optional<qint64>(11)); // the till
        fx->pay.setAmountText(0, "5.00");
        fx->pay.getRemaining();
        fx->pay.addPayment();
        fx->pay.setPaymentMethod(*mada, 1);
        QCOMPARE(fx->pay.paymentAccounts().value(1).id, std::optional<qint64>(12));
        fx->pay.setPaymentMethod(*mada, 1); // the same method again keeps the account chosen
        QCOMPARE(fx->pay.paymentAccounts().value(1).id, std::optional<qint64>(12));
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json rows = fx->lastPosted()["payments"];
        const auto row = [](const Json &p) {
            return std::tuple{h(p["amount"]), p["method_id"].get<std::string>(), p["account_id"].get<std::string>()};
        };
        QCOMPARE(row(rows[0]), (std::tuple{qint64(500), std::string("2"), std::string("11")}));
        QCOMPARE(row(rows[1]), (std::tuple{qint64(9530), std::string("3"), std::string("12")}));
    }

    // A row added to a split takes the account of its own method, not the
    // one the first row holds: the first row on Mada (the bank account),
    // the new row comes on Cash and is posted to the till as it stands.
    void anAddedSplitRowTakesItsOwnMethodsAccount()
    {
        fx->add(product(1, 100.30, true));
        fx->openPay();
        fx->pay.selectPaymentMethod(PaymentMethod::multipayment);
        fx->pay.setAmountText(0, "5.00");
        fx->pay.getRemaining();
        fx->pay.addPayment();
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json rows = fx->lastPosted()["payments"];
        QCOMPARE(rows.size(), size_t(2));
        const auto row = [](const Json &p) {
            return QStringLiteral("%1 by %2 to %3")
                .arg(h(p["amount"]))
                .arg(QString::fromStdString(p["method_id"].get<std::string>()),
                     QString::fromStdString(p["account_id"].get<std::string>()));
        };
        QCOMPARE(row(rows[0]), QStringLiteral("500 by 3 to 12"));
        QCOMPARE(row(rows[1]), QStringLiteral("9530 by 2 to 11"));
    }

    // Points are paid only by a balance row: another method chosen, or the
    // balance row taken away, takes the points with it, and the customer
    // keeps them; the points posted are those the balance row pays.
    void pointsLeaveWithTheBalanceRow()
    {
        fx->useCustomers({customer(1), customer(9, 100)}); // 100 points x 0.05 = 5.00
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10)); // 11.50
        fx->openPay();
        fx->pay.setPointsText(QString::number(fx->pay.requiredPoints()));
        fx->pay.loyaltyDiscount();
        QCOMPARE(fx->pay.amountTexts(), (QList<QString>{"5.00", "6.50"}));
        fx->pay.selectPaymentMethod(PaymentMethod::cash);
        QCOMPARE(fx->pay.pointsText(), QString());
        QCOMPARE(fx->pay.loyaltyValue().toDouble(), 0.0);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        Json sale = fx->lastPosted();
        QCOMPARE(sale["use_point"].get<double>(), 0.0);
        QCOMPARE(sale["payments"].size(), size_t(1));
        QCOMPARE(h(sale["payments"][0]["amount"]), 1150);
        QCOMPARE(fx->cart.customers().at(1).points.value(), 100.0);

        // The balance row's method changed by hand: no points either.
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10));
        fx->openPay();
        fx->pay.setPointsText("40");
        fx->pay.loyaltyDiscount();
        QCOMPARE(fx->pay.amountTexts(), (QList<QString>{"2.00", "9.50"}));
        fx->pay.setPaymentMethod(*fx->pay.offeredMethod(PayCubit::cashMethodId), 0);
        QCOMPARE(fx->pay.pointsText(), QString());
        fx->finish();
        QCOMPARE(fx->lastPosted()["use_point"].get<double>(), 0.0);
        QCOMPARE(fx->cart.customers().at(1).points.value(), 100.0);

        // 40 points paid: 40 posted and gone from the customer.
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10));
        fx->openPay();
        fx->pay.setPointsText("40");
        fx->pay.loyaltyDiscount();
        fx->finish();
        sale = fx->lastPosted();
        QCOMPARE(sale["use_point"].get<double>(), 40.0);
        QCOMPARE(h(sale["payments"][0]["amount"]), 200);
        QCOMPARE(fx->cart.customers().at(1).points.value(), 60.0);
    }

    // The invoice discount is spread over the lines by their value and
    // replaces the customer's discount; everything posted adds up.
    void invoiceDiscountIsSpreadOverTheLines()
    {
        fx->useCustomers({customer(1), customer(9, 0, 5)});
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 100));           // 115.00 with tax added
        fx->add(product(2, 57.5, true), 2); // 115.00 with tax included
        fx->openPay();
        QCOMPARE(fx->cart.grossTotal().text(), QStringLiteral("230.00"));
        QVERIFY(fx->pay.totalAfterDiscount().toDouble() < 230.0); // the customer's 5 %

        fx->pay.setDiscountText(0, "10");
        fx->pay.changeDiscount();
        QCOMPARE(fx->pay.invoiceDiscount().toDouble(), 23.0);
        QCOMPARE(fx->pay.discountText(1), QStringLiteral("23.00"));
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 207.0);
        QCOMPARE(fx->pay.amountTexts(), QList<QString>{"207.00"});
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json sale = fx->lastPosted();
        checkSums(sale);
        QCOMPARE(h(sale["total"]), 20700);
        QCOMPARE(h(sale["tax"]), 2700); // 15 % of 180.00 taxable
        const Json &lines = sale["products"];
        QCOMPARE(lines[0]["selling_price"].get<double>(), 90.0); // 100 less its 10.00 share of the base
        QCOMPARE(lines[1]["selling_price"].get<double>(), 45.0);

        // An amount above the sale's value gives it away, no more.
        fx->add(product(1, 100));
        fx->openPay();
        fx->pay.setDiscountType(DiscountType::amount);
        fx->pay.setDiscountText(1, "500");
        fx->pay.changeDiscount();
        QCOMPARE(fx->pay.invoiceDiscount().toDouble(), 115.0);
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 0.0);
        QCOMPARE(fx->pay.discountText(0), QStringLiteral("100"));
    }

    void couponIsCheckedAndClamped()
    {
        fx->add(product(1, 20, true));
        fx->openPay();
        fx->pay.setCouponText("minus25");
        QCOMPARE(fx->pay.couponText(), QStringLiteral("MINUS25"));
        await(fx->pay.applyCoupon());
        QCOMPARE(fx->pay.invoiceDiscount().toDouble(), 20.0); // 25.50 off a sale of 20.00
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 0.0);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json sale = fx->lastPosted();
        QCOMPARE(h(sale["total"]), 0);
        QCOMPARE(QString::fromStdString(sale["coupon_id"].get<std::string>()), QStringLiteral("MINUS25"));
        checkSums(sale);

        // A barred category, and an expired code, give nothing.
        fx->add(product(2, 20, true, 3));
        for (const char *code : {"SAVE10", "OLD2020"}) {
            fx->openPay();
            fx->pay.setCouponText(code);
            await(fx->pay.applyCoupon());
            QCOMPARE(fx->pay.invoiceDiscount().toDouble(), 0.0);
            QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 20.0);
        }
        QVERIFY(fx->feedback.toasts.contains("cannot_apply_coupon"));
        QVERIFY(fx->feedback.toasts.contains("Coupon expired"));
        // A code that took nothing off is not booked as used.
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(QString::fromStdString(fx->lastPosted()["coupon_id"].get<std::string>()), QString());

        // Nor is one whose discount a typed invoice discount replaced.
        fx->add(product(1, 20, true));
        fx->openPay();
        fx->pay.setCouponText("minus25");
        await(fx->pay.applyCoupon());
        QCOMPARE(fx->pay.invoiceDiscount().toDouble(), 20.0);
        fx->pay.setDiscountText(0, "10");
        fx->pay.changeDiscount();
        QCOMPARE(fx->pay.invoiceDiscount().toDouble(), 2.0);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(QString::fromStdString(fx->lastPosted()["coupon_id"].get<std::string>()), QString());
        QCOMPARE(h(fx->lastPosted()["total"]), 1800);
    }

    // A coupon whose discount is beyond what a till takes is refused as it
    // is read, with a notice: the sale keeps its full price.
    void couponBeyondATillIsRefused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("discount");
        QTest::newRow("rate of 150 %") << "rate" << 150.0;
        QTest::newRow("rate of -10 %") << "rate" << -10.0;
        QTest::newRow("amount of -5") << "amount" << -5.0;
        QTest::newRow("amount of 10^10") << "amount" << 1e10;
    }
    void couponBeyondATillIsRefused()
    {
        QFETCH(QString, type);
        QFETCH(double, discount);
        Json coupon = fx->bo->data("coupons")[0]; // SAVE10, for store 7
        coupon["code"] = "EDGE1";
        coupon["discount_type"] = type.toStdString();
        coupon["discount_rate"] = discount;
        coupon["not_allow_cats"] = Json::array();
        coupon["not_allow_products"] = Json::array();
        fx->bo->data("coupons").push_back(coupon);
        fx->add(product(1, 20, true));
        fx->openPay();
        fx->pay.setCouponText("EDGE1");
        await(fx->pay.applyCoupon());
        QCOMPARE(fx->pay.invoiceDiscount().toDouble(), 0.0);
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 20.0);
        QCOMPARE(fx->feedback.toasts, QStringList{CouponCheck::couponDiscountInvalid});
        QVERIFY(fx->feedback.dialogs.isEmpty());
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(h(fx->lastPosted()["total"]), 2000);
        QCOMPARE(QString::fromStdString(fx->lastPosted()["coupon_id"].get<std::string>()), QString());
    }

    // The credit payment's and the coupon's refusals read in the cashier's
    // language: each key has its text in both.
    void refusalsReadInBothLanguages()
    {
        const QStringList keys{CreditPaymentDTO::negativeAmount, CreditPaymentDTO::tooLarge,
                               CreditPaymentDTO::nothingToPay, CreditPaymentDTO::moreThanDue,
                               CouponCheck::couponDiscountInvalid};
        for (const char *language : {"en", "ar"}) {
            AppLocalizations texts(QString::fromLatin1(language));
            QVERIFY(texts.load());
            for (const QString &key : keys) {
                const QString text = texts.translate(key);
                QVERIFY2(text != key, qPrintable(key));
                const bool arabic = std::any_of(text.begin(), text.end(), [](QChar c) {
                    return c.script() == QChar::Script_Arabic;
                });
                QVERIFY2(arabic == (language == std::string("ar")), qPrintable(language + (": " + text)));
            }
        }
    }

    // Points are a payment from the balance, not a discount.
    void loyaltyIsAPaymentFromTheBalance()
    {
        fx->useCustomers({customer(1), customer(9, 100)}); // 100 points x 0.05 = 5.00
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10)); // 11.50
        fx->openPay();
        QVERIFY(fx->pay.offeredMethod(PayCubit::balanceMethodId));
        QCOMPARE(fx->pay.requiredPoints(), 100.0);
        fx->pay.setPointsText("300"); // more than the balance: its worth only
        fx->pay.loyaltyDiscount();
        QCOMPARE(fx->pay.loyaltyValue().toDouble(), 5.0);
        QCOMPARE(fx->pay.paymentMethod(), PaymentMethod::multipayment);
        QCOMPARE(fx->pay.amountTexts(), (QList<QString>{"5.00", "6.50"}));
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 11.5);
        QCOMPARE(fx->pay.remaining().toDouble(), 0.0);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json sale = fx->lastPosted();
        checkSums(sale);
        QCOMPARE(h(sale["discount"]), 0);
        QCOMPARE(h(sale["total"]), 1150);
        QCOMPARE(QString::fromStdString(sale["payments"][0]["method_id"].get<std::string>()), QStringLiteral("16"));
        QCOMPARE(h(sale["payments"][0]["amount"]), 500);
        QCOMPARE(sale["use_point"].get<double>(), 100.0); // the points the row pays, not the 300 typed
        // Stored in the background (the whole list is written into its text on a worker).
        const auto storedPoints = [this] {
            const auto stored = CustomersRepository(fx->session).getCachedCustomers();
            return stored && stored->size() > 1 ? stored->at(1).points.value() : -1.0;
        };
        QTRY_COMPARE(storedPoints(), 0.0);

        // The points spent are gone from the cart as well: the next sale to
        // the same customer cannot spend them again.
        QCOMPARE(fx->cart.customers().at(1).points.value(), 0.0);
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10));
        fx->openPay();
        QCOMPARE(fx->pay.balanceWorth().toDouble(), 0.0);
        fx->pay.selectPaymentMethod(PaymentMethod::multipayment);
        const auto balance = fx->pay.offeredMethod(PayCubit::balanceMethodId);
        QVERIFY(balance);
        fx->pay.setPaymentMethod(*balance, 0);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QVERIFY(fx->feedback.toasts.contains("loyaltyPointsExceed"));
        QCOMPARE(fx->posts().size(), 1);
    }

    void creditSales_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QList<int>>("methods");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("status");
        QTest::newRow("all credit") << QStringList{"11.50"} << QList<int>{1} << "SaveInvoiceSuccess" << 0;
        QTest::newRow("part credit") << QStringList{"5.00", "6.50"} << QList<int>{2, 1} << "SaveInvoiceSuccess" << 3;
        QTest::newRow("over the limit") << QStringList{"11.50"} << QList<int>{1} << "limit" << -1;
    }
    void creditSales()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QList<int>, methods);
        QFETCH(QString, outcome);
        QFETCH(int, status);
        Customer debtor = customer(9);
        debtor.creditLimit = JsonNumber(outcome == "limit" ? 20.0 : 0.0);
        debtor.wantedAmount = JsonNumber(10.0);
        fx->useCustomers({customer(1), debtor});
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10));
        fx->openPay();
        fx->pay.selectPaymentMethod(PaymentMethod::multipayment);
        if (amounts.size() == 2)
            fx->pay.addPayment();
        for (int i = 0; i < amounts.size(); ++i) {
            fx->pay.setAmountText(i, amounts[i]);
            fx->pay.setPaymentMethod(*fx->pay.offeredMethod(methods[i]), i);
        }
        fx->pay.getRemaining();
        fx->finish();
        if (status < 0) {
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
            QVERIFY(fx->feedback.toasts.contains("customerExceededCreditLimit"));
            QVERIFY(fx->posts().isEmpty());
            QCOMPARE(fx->cart.selectedProducts().size(), 1);
            return;
        }
        QCOMPARE(fx->pay.state(), outcome);
        const Json sale = fx->lastPosted();
        QCOMPARE(sale["payment_status"].get<int>(), status);
        qint64 credit = 0;
        for (int i = 0; i < amounts.size(); ++i)
            if (methods[i] == 1)
                credit += Money::halalas(amounts[i].toDouble());
        QCOMPARE(h(sale["wanted_amount"]), credit);
    }

    // Posted, or kept in the queue under its number when nothing proves the
    // back office did not keep it; only a 4xx with a message gives the cart back.
    void postedKeptOrRefused_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("afterStoring");
        QTest::addColumn<QString>("told"); // the cashier's notice
        QTest::addColumn<int>("stored");   // sales the back office holds
        const QString kept = QStringLiteral("invoiceKeptWillUpload");
        const int status = int(Fault::Kind::Status);
        QTest::newRow("accepted") << -1 << 200 << false << "invoiceSaved" << 1;
        QTest::newRow("captive portal page") << int(Fault::Kind::Ok2xxGarbage) << 200 << false << kept << 0;
        QTest::newRow("dropped connection") << int(Fault::Kind::Drop) << 0 << false << kept << 0;
        QTest::newRow("500") << status << 500 << false << kept << 0;
        QTest::newRow("stored, then 500") << status << 500 << true << kept << 1;
        QTest::newRow("stored, then a portal page") << int(Fault::Kind::Ok2xxGarbage) << 0 << true << kept << 1;
        QTest::newRow("stored, then dropped") << int(Fault::Kind::Drop) << 0 << true << kept << 1;
        QTest::newRow("422 with a message") << status << 422 << false << "refused" << 0;
    }
    void postedKeptOrRefused()
    {
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(bool, afterStoring);
        QFETCH(QString, told);
        QFETCH(int, stored);
        if (fault >= 0) {
            Fault f{.kind = Fault::Kind(fault), .status = status, .body = Json{{"message", "Refused for a test"}}};
            f.afterStoring = afterStoring;
            fx->bo->failNext("POST", InvoiceRepository::invoicePath, f, fault == int(Fault::Kind::Drop) ? 10 : 1);
        }
        fx->add(product(1, 10));
        fx->openPay();
        fx->finish();
        const bool refused = told == "refused";
        QCOMPARE(fx->pay.state(), refused ? QStringLiteral("SaveInvoiceError") : QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(fx->cart.selectedProducts().isEmpty(), !refused);
        const QString number = QString::fromStdString(fx->posts().first().json.value("invoice_no", std::string()));
        QCOMPARE(fx->queuedNumbers(), told == "invoiceKeptWillUpload" ? QStringList{number} : QStringList());
        QCOMPARE(fx->storedNumbers().size(), stored);
        if (refused) {
            QVERIFY(fx->feedback.toasts.contains(LocaleEx::tr("invoiceRefused") + "Refused for a test"));
            QCOMPARE(fx->pay.amountTexts(), QList<QString>{"11.50"}); // the rows as they were
            return;
        }
        QCOMPARE(fx->feedback.toasts.last(), told);
        // The next sync repeats a kept sale under its number: one sale in the end.
        fx->bo->clearFaults();
        await(InvoiceRepository(fx->session).syncInvoices());
        QCOMPARE(fx->storedNumbers(), QStringList{number});
        QCOMPARE(fx->duplicates(), stored == 1 && fault >= 0 ? 1 : 0);
        QVERIFY(fx->queuedNumbers().isEmpty());
    }

    // A full disk: the sale is nowhere, so it is not reported as saved.
    void queueWriteFailureKeepsTheCart()
    {
        fx->add(product(1, 10));
        fx->openPay();
        fx->pay.setNotesText(QString(64 * 1024, QLatin1Char('n')));
        {
            QSqlDatabase db = fx->connection();
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toLongLong() + 2)));
        }
        queue_test::setOnline(false);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QCOMPARE(fx->cart.selectedProducts().size(), 1);
        QVERIFY(!fx->feedback.dialogs.isEmpty());
        QVERIFY(!fx->feedback.toasts.contains("invoiceSaved"));
        QCOMPARE(fx->feedback.closed, 0);

        // Room again, and the cashier rings up something else: the number
        // the failed sale was to take is the next sale's, none is skipped.
        QSqlDatabase db = fx->connection();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        fx->pay.setNotesText({});
        fx->cart.deleteData();
        fx->add(product(2, 20));
        fx->openPay();
        queue_test::setOnline(true);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(fx->storedNumbers(), QStringList{"inv-1043"});
        QCOMPARE(fx->lastPosted()["order_no"].get<qint64>(), 1);
    }

    // A second press, a held Enter or F10 while the sale is on its way starts nothing.
    void oneSaleIsChargedOnce()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        fx->pay.setCardTerminal(terminal.purchase());
        fx->add(product(1, 10));
        fx->openPay(true, false); // the whole sale on the card
        QList<QFuture<void>> runs;
        for (int i = 0; i < 5; ++i)
            runs << fx->pay.finishPayment(nullptr, false);
        for (auto &run : runs)
            await(run);
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(fx->posts().size(), 1);
        QCOMPARE(terminal.charged, QList<double>{11.5});
        QCOMPARE(fx->states.count("SaveInvoiceLoading"), 1);
        QCOMPARE(fx->feedback.toasts.count("paying"), 4);
        // After the sale the cart is empty: a late key press records nothing.
        fx->finish();
        QCOMPARE(fx->posts().size(), 1);
    }

    void cardTerminal()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        fx->pay.setCardTerminal(terminal.purchase());
        fx->add(product(1, 10));

        // Declined or no reply: nothing recorded, cart and rows as they were.
        for (auto answer : {Terminal::Answer::decline, Terminal::Answer::fail}) {
            terminal.answer = answer;
            fx->openPay(true, false);
            fx->finish();
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
            QCOMPARE(fx->pay.amountTexts(), (QList<QString>{"", "11.50", "11.50"}));
            QCOMPARE(fx->cart.selectedProducts().size(), 1);
        }
        // The terminal tells the cashier its answer; checkout does not say it twice.
        QVERIFY(!fx->feedback.toasts.contains("Not sufficient funds"));
        QVERIFY(!fx->feedback.toasts.contains("An Error Occurred"));
        QVERIFY(fx->posts().isEmpty());

        // Approved, then refused by the back office: the cart comes back, and
        // its retry keeps the number and the approval (not charged again).
        terminal.answer = Terminal::Answer::approve;
        terminal.charged.clear();
        fx->bo->failNext("POST", InvoiceRepository::invoicePath,
                         Fault{.kind = Fault::Kind::Status, .status = 422, .body = Json{{"message", "Shift closed"}}});
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QVERIFY(fx->queuedNumbers().isEmpty());
        const Json refused = fx->lastPosted();
        // Approved and the back office unreachable: queued with the approval.
        queue_test::setOnline(false);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(terminal.charged, QList<double>{11.5});
        const QList<Invoice> queued = InvoiceRepository(fx->session).getCachedInvoices(StorageKeys::invoice);
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].invoiceNo, QString::fromStdString(refused["invoice_no"].get<std::string>()));
        QCOMPARE(queued[0].orderNo, refused["order_no"].get<qint64>());
        QCOMPARE(queued[0].approvalCode, QStringLiteral("A1B2C3"));
        QCOMPARE(queued[0].transactionNo, QStringLiteral("RRN-900"));
        QCOMPARE(queued[0].referenceNo, QStringLiteral("T-77"));
        QCOMPARE(queued[0].payments->at(1).amount.value_or(Money()).toDouble(), 11.5);
    }

    // An approval belongs to the amount it was taken for: a cart that grew
    // after its post was refused is charged again for its new amount, and
    // the sale carries that charge, never the old approval.
    void changedCardAmountIsChargedAgain()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        fx->pay.setCardTerminal(terminal.purchase());
        fx->add(product(1, 10)); // 11.50
        fx->openPay(true, false);
        fx->bo->failNext("POST", InvoiceRepository::invoicePath,
                         Fault{.kind = Fault::Kind::Status, .status = 422, .body = Json{{"message", "Shift closed"}}});
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QCOMPARE(terminal.charged, QList<double>{11.5});

        fx->add(product(2, 10)); // 23.00 now
        fx->openPay(true, false);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(terminal.charged, (QList<double>{11.5, 23.0}));
        const Json sale = fx->lastPosted();
        QCOMPARE(h(sale["total"]), 2300);
        qint64 card = 0;
        for (const auto &row : sale["payments"])
            if (row["method_id"] == Json("3"))
                card += h(row["amount"]);
        QCOMPARE(card, 2300);
    }

    // A cashier signs out and back in on an open shift and sells again. The
    // stored number goes at sign-out and the cached start-up data still says
    // "inv-1042"; the first sale took inv-1043. The next sale must take
    // inv-1044, whether the back office can be reached at sign-in or not: a
    // second inv-1043 would be kept by the back office as the first sale
    // (a lost sale, with the first sale's QR on its receipt).
    void signOutAndInNeverReusesANumber_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("back office reachable at sign-in") << true;
        QTest::newRow("back office unreachable at sign-in") << false;
    }
    void signOutAndInNeverReusesANumber()
    {
        QFETCH(bool, reachable);
        fx->add(product(1, 10)); // 11.50
        fx->openPay();
        fx->finish();
        QCOMPARE(fx->storedNumbers(), QStringList{"inv-1043"});
        const std::optional<QString> firstQr = fx->pay.lastSale()->zatcaQR;
        QVERIFY(firstQr);

        InvoiceRepository(fx->session).clearInvoicesData(); // sign-out
        fx->session.setInit(std::nullopt);
        if (!reachable)
            fx->bo->goDown();
        PayCubit signedIn{fx->session};
        signedIn.setCart(&fx->cart);
        signedIn.setFeedback(&fx->feedback);
        await(signedIn.loadInitData(true));
        QCOMPARE(signedIn.state(), QStringLiteral("GetInitSuccess"));
        QVERIFY(fx->feedback.dialogs.isEmpty()); // the stored copy serves without an error
        if (!reachable)
            fx->bo->comeBack();

        fx->add(product(2, 20)); // 23.00
        signedIn.setQuickPay(false);
        await(signedIn.init(nullptr, false));
        await(signedIn.finishPayment(nullptr, false));
        QCOMPARE(signedIn.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(fx->storedNumbers(), (QStringList{"inv-1043", "inv-1044"}));
        QCOMPARE(fx->reuses(), 0);
        QVERIFY(signedIn.lastSale()->zatcaQR && *signedIn.lastSale()->zatcaQR != *firstQr);
        // The stored number is gone again at the next sign-out; the next sale still goes on.
        InvoiceRepository(fx->session).clearInvoicesData();
        QCOMPARE(InvoiceRepository(fx->session).takeNextInvoiceNo(QStringLiteral("inv-1042")), QStringLiteral("inv-1045"));
    }

    // A card approved for a cart that the back office refused belongs to that
    // cart: it waits among the refused sales with its amount and references,
    // and whatever the cashier sells next is charged on its own, under a
    // number of its own. Only the same cart tried again reuses the approval.
    void refusedCardSaleKeepsItsApproval_data()
    {
        QTest::addColumn<QString>("next"); // what the cashier does after the refusal
        QTest::newRow("cart cleared, the same goods by card") << "cleared";
        QTest::newRow("cart changed, by card") << "changed";
        QTest::newRow("same cart, paid in cash") << "cash";
        QTest::newRow("same cart, by card again") << "retried";
        QTest::newRow("sent from the refused sales, then the same cart by card again") << "resent";
    }
    void refusedCardSaleKeepsItsApproval()
    {
        QFETCH(QString, next);
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        fx->pay.setCardTerminal(terminal.purchase());
        fx->add(product(1, 10)); // 11.50
        fx->openPay(true, false); // the whole sale on the card
        fx->bo->failNext("POST", InvoiceRepository::invoicePath, Fault{.kind = Fault::Kind::Status, .status = 422, .body = Json{{"message", "Shift closed"}}});
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QCOMPARE(terminal.charged, QList<double>{11.5});
        const QString refusedNo = QString::fromStdString(fx->lastPosted()["invoice_no"].get<std::string>());
        const auto onRecord = [&] {
            const QList<RefusedInvoice> refused = InvoiceRepository(fx->session).getRefusedInvoices();
            QCOMPARE(refused.size(), 1);
            QCOMPARE(refused[0].sale.invoiceNo, refusedNo);
            QCOMPARE(refused[0].sale.approvalCode, QStringLiteral("A1B2C3"));
            QCOMPARE(refused[0].sale.transactionNo, QStringLiteral("RRN-900"));
            QCOMPARE(refused[0].sale.total.value_or(Money()).toDouble(), 11.5);
            QCOMPARE(refused[0].message, QStringLiteral("Shift closed"));
        };
        onRecord();
        QVERIFY(fx->queuedNumbers().isEmpty());
        // The shift so far: 80.00 sold, 50.00 of it cash; the refused sale is not in it.
        const ShiftsRepository shifts(fx->session);
        shifts.saveSales(Sales{.openCash = Money::of(100), .cashSales = Money::of(50), .totalSales = Money::of(80), .totalCashBox = Money::of(150)});
        const auto sold = [&shifts] { return shifts.getCachedSales().value_or(Sales{}).totalSales.toDouble(); };
        if (next == "resent") {
            // Sent from the list of refused sales: stored and booked now, once.
            fx->bo->clearFaults();
            QVERIFY(await(InvoiceRepository(fx->session).retryRefusedInvoice(InvoiceRepository(fx->session).getRefusedInvoices()[0].id)));
            QCOMPARE(fx->storedNumbers(), QStringList{refusedNo});
            QCOMPARE(sold(), 91.5);
        }

        terminal.authCode = QStringLiteral("D4E5F6");
        if (next == "cleared") {
            fx->cart.deleteData();
            fx->add(product(1, 10)); // the next customer: the same goods, the same 11.50
        } else if (next == "changed") {
            fx->add(product(2, 20));
        }
        const bool cash = next == "cash";
        fx->openPay(true, cash);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json posted = fx->lastPosted();
        QCOMPARE(fx->storedNumbers().size(), 1);
        if (next == "retried" || next == "resent") {
            // The same cart: its number and its approval, charged once, in
            // the shift's totals once.
            QCOMPARE(terminal.charged, QList<double>{11.5});
            QCOMPARE(fx->storedNumbers(), QStringList{refusedNo});
            QVERIFY(posted["approve_code"] == Json("A1B2C3"));
            QVERIFY(InvoiceRepository(fx->session).getRefusedInvoices().isEmpty());
            QCOMPARE(sold(), 91.5);
            return;
        }
        // Another sale: a number of its own, charged on its own (or in cash).
        QVERIFY(fx->storedNumbers().constFirst() != refusedNo);
        QCOMPARE(terminal.charged.size(), cash ? 1 : 2);
        QVERIFY(posted["approve_code"] != Json("A1B2C3"));
        QCOMPARE(fx->storedApprovals(), cash ? QStringList{} : QStringList{"D4E5F6"});
        onRecord();
        QCOMPARE(fx->reuses(), 0);
    }

    // The disk is full before the card is charged: the card sale cannot be
    // journaled, so the terminal is not asked; nothing is charged, and the
    // next cart is charged on its own once the disk has room again.
    void fullDiskBeforeTheCardChargesNothing()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        fx->pay.setCardTerminal(terminal.purchase());
        fx->add(product(1, 10));
        fx->openPay(true, false);
        fx->pay.setNotesText(QString(64 * 1024, QLatin1Char('n')));
        QSqlDatabase db = fx->connection();
        qint64 pages = 0;
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
            pages = q.value(0).toLongLong();
        }
        // Room for the numbers, not for a sale.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2)));
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QVERIFY(terminal.charged.isEmpty());
        QVERIFY(fx->posts().isEmpty());
        QVERIFY(fx->feedback.dialogs.contains(InvoiceRepository::queueWriteFailed));

        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        fx->pay.setNotesText({});
        fx->cart.deleteData();
        fx->add(product(2, 20));
        fx->openPay(true, false);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(terminal.charged, QList<double>{23.0});
        QCOMPARE(fx->storedNumbers().size(), 1);
        QVERIFY(InvoiceRepository(fx->session).getRefusedInvoices().isEmpty());
    }

    // The program stopped while the terminal was being asked: the sale is on
    // disk under its number as being charged. At the next start it is put
    // before the cashier among the refused sales (the terminal's answer is
    // unknown), never uploaded as paid and never lost.
    void chargingRecordIsShownAfterARestart()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        fx->add(product(1, 10));
        fx->openPay(true, false);
        QPromise<CardTerminalReply> never;
        never.start();
        fx->pay.setCardTerminal([&](Money) { return never.future(); });
        const QFuture<void> run = fx->pay.finishPayment(nullptr, false);
        QTRY_COMPARE(fx->store.getList(StorageKeys::chargingInvoices).size(), 1);
        // What a restart finds.
        QCOMPARE(InvoiceRepository(fx->session).recoverCharging(), 1);
        QVERIFY(fx->store.getList(StorageKeys::chargingInvoices).isEmpty());
        const QList<RefusedInvoice> refused = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0].sale.total.value_or(Money()).toDouble(), 11.5);
        QVERIFY(refused[0].sale.invoiceNo && !refused[0].sale.invoiceNo->isEmpty());
        QCOMPARE(refused[0].message, InvoiceRepository::cardAnswerUnknown);
        QVERIFY(fx->queuedNumbers().isEmpty());
        never.setException(std::make_exception_ptr(std::runtime_error("time-out"))); // the terminal gives up
        never.finish();
        QTRY_VERIFY(run.isFinished());
        QVERIFY(fx->posts().isEmpty());
    }

    // The terminal took the command and no answer could be read (silent past
    // the time-out, the link dropped, a garbled answer): the card may be
    // charged. The sale leaves the till at once (the dialog closes, the cart
    // is cleared) and waits among the refused sales under its number and
    // amount; "send all again" leaves it for a person's answer. The cashier
    // settles it: "Card charged" posts it as journaled, with the approval
    // code typed from the terminal; "Not charged" puts the cart back under
    // the same number, charged once more. Either way one sale per cart, its
    // lines those of the same cart paid at once. A terminal that cannot be
    // reached charged nothing: no record, the cart and dialog stay.
    void terminalWithoutAnAnswer_data()
    {
        using Mode = TerminalSimulator::Mode;
        QTest::addColumn<TerminalSimulator::Mode>("mode");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("charged"); // what the terminal's screen shows
        QTest::newRow("silent past the time-out, charged") << Mode::Timeout << true << true;
        QTest::newRow("silent past the time-out, not charged") << Mode::Timeout << true << false;
        QTest::newRow("link dropped, charged") << Mode::Drop << true << true;
        QTest::newRow("link dropped, not charged") << Mode::Drop << true << false;
        QTest::newRow("garbled answer, charged") << Mode::Garbled << true << true;
        QTest::newRow("garbled answer, not charged") << Mode::Garbled << true << false;
        QTest::newRow("nothing listening") << Mode::Approve << false << false;
    }
    void terminalWithoutAnAnswer()
    {
        QFETCH(TerminalSimulator::Mode, mode);
        QFETCH(bool, reachable);
        QFETCH(bool, charged);
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        QTemporaryDir dir;
        TerminalSimulator simulator;
        QVERIFY(simulator.listen(dir.filePath(QStringLiteral("terminal"))));
        simulator.setMode(mode);
        QString address = reachable ? simulator.serverName() : dir.filePath(QStringLiteral("absent"));
        // A short time-out only where the terminal stays silent; an answer
        // that comes must not be outwaited by a loaded machine.
        int answerMs = mode == TerminalSimulator::Mode::Timeout ? 400 : 120000;
        std::vector<std::unique_ptr<GeideaHelper>> helpers;
        fx->pay.setCardTerminal(terminalPurchase([&](Money amount) {
            helpers.push_back(std::make_unique<GeideaHelper>(std::make_shared<LocalSocketCardTerminal>(address), answerMs));
            return helpers.back()->purchase(amount);
        }));
        // The same cart paid at once in cash: the lines every road must store.
        fx->add(product(1, 10)); // 11.50 with its tax
        fx->openPay();
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const QString cash = fx->storedNumbers().constLast();
        const auto linesOf = [this](const QString &number) {
            for (const Json &inv : fx->bo->data(QStringLiteral("invoices")))
                if (inv.value("invoice_no", std::string()) == number.toStdString())
                    return inv["products"].dump();
            return std::string("no sale ") + number.toStdString();
        };
        const int closed = fx->feedback.closed;

        fx->add(product(1, 10));
        fx->openPay(true, false);
        fx->pay.setPaymentOpen(true);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QCOMPARE(fx->posts().size(), 1);
        QVERIFY(fx->store.getList(StorageKeys::chargingInvoices).isEmpty());
        const QList<RefusedInvoice> refused = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(refused.size(), reachable ? 1 : 0);
        QCOMPARE(fx->feedback.dialogs.contains(QStringLiteral("cardAnswerUnknownNow")), reachable);
        // Left the till at once, or (nothing charged) still there to pay.
        QCOMPARE(fx->feedback.closed, reachable ? closed + 1 : closed);
        QCOMPARE(fx->cart.selectedProducts().size(), reachable ? 0 : 1);
        QCOMPARE(fx->pay.isPaymentOpen(), !reachable);
        // Pay pressed again: nothing on the till to charge.
        fx->pay.setPaymentOpen(false);
        address = simulator.serverName();
        simulator.setMode(TerminalSimulator::Mode::Approve);
        answerMs = 120000;
        if (!reachable) {
            fx->openPay(true, false);
            fx->finish();
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
            QCOMPARE(simulator.commands().size(), 1);
            QCOMPARE(fx->storedNumbers().size(), 2);
            QCOMPARE(linesOf(fx->storedNumbers().constLast()), linesOf(cash));
            return;
        }
        fx->openPay(true, false);
        fx->finish();
        QCOMPARE(simulator.commands().size(), 1);
        QCOMPARE(fx->posts().size(), 1);
        QCOMPARE(refused[0].message, InvoiceRepository::cardAnswerUnknown);
        QCOMPARE(refused[0].sale.total.value_or(Money()).toDouble(), 11.5);
        const QString kept = refused[0].sale.invoiceNo.value_or(QString());
        QVERIFY(!kept.isEmpty() && kept != cash);
        QVERIFY(!await(InvoiceRepository(fx->session).retryRefusedInvoices()));
        QCOMPARE(InvoiceRepository(fx->session).getRefusedInvoices().size(), 1);

        if (charged) {
            // The code read off the terminal's slip goes up with the sale.
            QVERIFY(await(InvoiceRepository(fx->session).settleCardCharged(refused[0].id, QStringLiteral(" 771204 "))));
            QCOMPARE(simulator.commands().size(), 1);
        } else {
            QVERIFY(!fx->pay.takeBackUncharged(refused[0].id));
            QCOMPARE(fx->cart.selectedProducts().size(), 1);
            fx->openPay(true, false);
            fx->finish();
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
            QCOMPARE(simulator.commands().size(), 2);
        }
        QVERIFY(InvoiceRepository(fx->session).getRefusedInvoices().isEmpty());
        QCOMPARE(fx->storedNumbers(), (QStringList{cash, kept}));
        QCOMPARE(linesOf(kept), linesOf(cash));
        QCOMPARE(fx->storedApproval(kept), charged ? QStringLiteral("771204") : simulator.lastAuthCode());
        QCOMPARE(fx->reuses(), 0);
        QCOMPARE(fx->duplicates(), 0);
    }

    // The terminal answers after the time-out: its approval joins the sale
    // waiting under its number, and "Card charged" posts it with the
    // terminal's approval code and references (a code typed then does not
    // replace the terminal's).
    void lateApprovalJoinsTheWaitingSale()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        QTemporaryDir dir;
        TerminalSimulator simulator;
        QVERIFY(simulator.listen(dir.filePath(QStringLiteral("terminal"))));
        simulator.setDelay(1500);
        QSignalSpy answered(&simulator, &TerminalSimulator::answered);
        std::vector<std::unique_ptr<GeideaHelper>> helpers;
        fx->pay.setCardTerminal(terminalPurchase([&](Money amount) {
            helpers.push_back(std::make_unique<GeideaHelper>(std::make_shared<LocalSocketCardTerminal>(simulator.serverName()), 300));
            return helpers.back()->purchase(amount);
        }));
        fx->add(product(1, 10));
        fx->openPay(true, false);
        fx->finish();
        QVERIFY(fx->feedback.dialogs.contains(QStringLiteral("cardAnswerUnknownNow")));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        const auto waiting = [this] {
            const QList<RefusedInvoice> refused = InvoiceRepository(fx->session).getRefusedInvoices();
            return refused.size() == 1 ? refused[0] : RefusedInvoice{};
        };
        QTRY_COMPARE(waiting().sale.approvalCode, simulator.lastAuthCode());
        QCOMPARE(waiting().sale.transactionNo, simulator.lastRrn());
        QCOMPARE(waiting().sale.referenceNo, TerminalSimulator::terminalId);
        QCOMPARE(waiting().message, InvoiceRepository::cardAnswerUnknown);
        QVERIFY(await(InvoiceRepository(fx->session).settleCardCharged(waiting().id, QStringLiteral("999999"))));
        QCOMPARE(fx->storedNumbers().size(), 1);
        const Json stored = fx->bo->data(QStringLiteral("invoices"))[0];
        QVERIFY(stored.value("approve_code", Json(nullptr)) == Json(simulator.lastAuthCode().toStdString()));
        QVERIFY(stored.value("trans_no", Json(nullptr)) == Json(simulator.lastRrn().toStdString()));
        QVERIFY(stored.value("terminal_reference_number", Json(nullptr)) == Json(TerminalSimulator::terminalId.toStdString()));
        QCOMPARE(simulator.commands().size(), 1);
    }

    // Card references that are not printable or absurdly long, from the
    // terminal or typed, are refused where they enter: never stored, never
    // posted. Quotes and markup are printable and kept as typed.
    void unprintableCardReferencesAreRefused_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("keepable");
        QTest::newRow("drawer kick") << QString::fromLatin1("12\x1bp", 4) + QChar(0) << false;
        QTest::newRow("NUL") << QString::fromLatin1("A1\0B2", 5) << false;
        QTest::newRow("line break") << QStringLiteral("A1\nB2") << false;
        QTest::newRow("41 characters") << QString(41, QLatin1Char('7')) << false;
        QTest::newRow("quotes and markup") << QStringLiteral("A\"<b>1") << true;
    }
    void unprintableCardReferencesAreRefused()
    {
        QFETCH(QString, reference);
        QFETCH(bool, keepable);
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        QTemporaryDir dir;
        TerminalSimulator simulator;
        QVERIFY(simulator.listen(dir.filePath(QStringLiteral("terminal"))));
        simulator.setAuthCode(reference);
        std::vector<std::unique_ptr<GeideaHelper>> helpers;
        fx->pay.setCardTerminal(terminalPurchase([&](Money amount) {
            helpers.push_back(std::make_unique<GeideaHelper>(std::make_shared<LocalSocketCardTerminal>(simulator.serverName()), 2000));
            return helpers.back()->purchase(amount);
        }));
        fx->add(product(1, 10));
        fx->openPay(true, false);
        fx->finish();
        QCOMPARE(simulator.commands().size(), 1);
        if (keepable) {
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
            QCOMPARE(fx->storedApprovals(), QStringList{reference});
            return;
        }
        // The answer cannot be kept: the card may be charged, the sale waits.
        QVERIFY(fx->posts().isEmpty());
        const QList<RefusedInvoice> refused = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(refused.size(), 1);
        QVERIFY(!refused[0].sale.approvalCode || refused[0].sale.approvalCode->isEmpty());
        // Typed from the slip with the same bytes: refused, nothing sent.
        QVERIFY(!await(InvoiceRepository(fx->session).settleCardCharged(refused[0].id, reference)));
        QCOMPARE(InvoiceRepository(fx->session).getRefusedInvoices().size(), 1);
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::syncPath).isEmpty());
        // And in quick pay's own approval field.
        fx->pay.setApprovalCode(reference);
        QCOMPARE(fx->pay.approvalCodeError(), InvoiceRepository::approvalCodeUnreadable);
    }

    // A card sale set aside before the back office saw it was never booked
    // on the till: its answer unknown at checkout, charged and then its cart
    // changed after the queue write failed, or found being charged at a
    // restart. Settled "Card charged", it is booked then, once: the shift's
    // 80.00 becomes 103.00 with its 23.00. The charged sale whose cart
    // changed is on record among the refused sales, with its approval.
    void cardSaleSetAsideIsBookedWhenSettled_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("answer unknown at checkout") << "unknown";
        QTest::newRow("charged, queue write failed, cart changed") << "changed";
        QTest::newRow("being charged at a restart") << "restart";
    }
    void cardSaleSetAsideIsBookedWhenSettled()
    {
        QFETCH(QString, road);
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        QPromise<CardTerminalReply> never;
        never.start();
        if (road == "restart") {
            fx->pay.setCardTerminal([&](Money) { return never.future(); });
        } else {
            fx->pay.setCardTerminal(terminal.purchase());
            terminal.answer = road == "unknown" ? Terminal::Answer::unknown : Terminal::Answer::approve;
            if (road == "changed")
                terminal.whileCharging = [] { FaultyDisk::fillAfter(0); }; // the queue write fails
        }
        fx->add(product(1, 20)); // 23.00
        fx->openPay(true, false);
        QFuture<void> run = fx->pay.finishPayment(nullptr, false);
        if (road == "restart") {
            QTRY_COMPARE(fx->store.getList(StorageKeys::chargingInvoices).size(), 1);
            QCOMPARE(InvoiceRepository(fx->session).recoverCharging(), 1);
        } else {
            await(run);
            FaultyDisk::heal();
        }
        if (road == "changed") {
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
            QVERIFY(fx->posts().isEmpty());
            // The cart changes and is paid in cash: the charged sale goes on record.
            fx->add(product(2, 10));
            fx->openPay(true, true);
            fx->finish();
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
            QCOMPARE(terminal.charged, QList<double>{23.0});
        }
        const QList<RefusedInvoice> aside = InvoiceRepository(fx->session).getRefusedInvoices();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(aside[0].sale.total.value_or(Money()).toDouble(), 23.0);
        QCOMPARE(aside[0].message, road == "changed" ? InvoiceRepository::cardChargedCartChanged : InvoiceRepository::cardAnswerUnknown);
        QCOMPARE(aside[0].sale.approvalCode.value_or(QString()), road == "changed" ? QStringLiteral("A1B2C3") : QString());

        const ShiftsRepository shifts(fx->session);
        shifts.saveSales(Sales{.openCash = Money::of(100), .cashSales = Money::of(50), .totalSales = Money::of(80), .totalCashBox = Money::of(150)});
        QVERIFY(await(InvoiceRepository(fx->session).settleCardCharged(aside[0].id, QStringLiteral("445566"))));
        QCOMPARE(fx->storedNumbers().size(), road == "changed" ? 2 : 1);
        QCOMPARE(fx->storedApproval(aside[0].sale.invoiceNo.value_or(QString())), road == "changed" ? QStringLiteral("A1B2C3") : QStringLiteral("445566"));
        QCOMPARE(shifts.getCachedSales().value_or(Sales{}).totalSales.toDouble(), 103.0);
        if (road == "restart") {
            never.setException(std::make_exception_ptr(std::runtime_error("time-out")));
            never.finish();
            QTRY_VERIFY(run.isFinished());
        }
    }

    // The back office stores the card sale but answers 500 (a gateway after
    // the commit): the sale is kept under its number and the cart closes, so
    // it is neither charged nor stored a second time; one sync settles it.
    void storedThen500IsOneSaleAndOneCharge()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        fx->pay.setCardTerminal(terminal.purchase());
        fx->add(product(1, 10));
        fx->openPay(true, false);
        Fault lost{.kind = Fault::Kind::Status, .status = 500, .body = Json{{"message", "Server Error"}}};
        lost.afterStoring = true;
        fx->bo->failNext("POST", InvoiceRepository::invoicePath, lost);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(fx->feedback.toasts.last(), QStringLiteral("invoiceKeptWillUpload"));
        QVERIFY(fx->cart.selectedProducts().isEmpty());
        // Pay pressed again: there is nothing left to sell.
        fx->openPay(true, false);
        fx->finish();
        QCOMPARE(fx->posts().size(), 1);
        await(InvoiceRepository(fx->session).syncInvoices());
        const QString number = QString::fromStdString(fx->lastPosted()["invoice_no"].get<std::string>());
        QCOMPARE(fx->storedNumbers(), QStringList{number});
        QCOMPARE(terminal.charged, QList<double>{11.5});
        // The repeat carried the same approval as the first post.
        const auto synced = fx->bo->requestsTo(InvoiceRepository::syncPath);
        QCOMPARE(synced.size(), 1);
        QVERIFY(synced[0].json["invoices"][0]["approve_code"] == fx->lastPosted()["approve_code"]);
        QVERIFY(fx->lastPosted()["approve_code"] == Json("A1B2C3"));
        QVERIFY(fx->queuedNumbers().isEmpty());
    }

    // A declined card, or a terminal that does not answer, takes no number:
    // the stored numbers run without a gap.
    void declinedCardLeavesNoGap()
    {
        SettingsRepository(fx->session.store()).saveGeideaOption(true);
        Terminal terminal;
        fx->pay.setCardTerminal(terminal.purchase());
        const auto sell = [&](bool card) {
            fx->add(product(1, 10));
            fx->openPay(true, !card); // the whole amount in cash, or on the card
            fx->finish();
        };
        sell(false);
        for (auto answer : {Terminal::Answer::decline, Terminal::Answer::fail}) {
            terminal.answer = answer;
            sell(true);
            QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
            fx->cart.deleteData();
        }
        terminal.answer = Terminal::Answer::approve;
        sell(true);
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const QStringList numbers = fx->storedNumbers();
        QCOMPARE(numbers.size(), 2);
        const auto counter = [](const QString &n) { return n.mid(n.lastIndexOf('-') + 1).toLongLong(); };
        QCOMPARE(counter(numbers[1]), counter(numbers[0]) + 1);
        const auto posts = fx->posts();
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[1].json["order_no"].get<qint64>(), posts[0].json["order_no"].get<qint64>() + 1);
    }

    // The window closes while the sale is on its way: the holder is gone when
    // the post fails or is answered late; the sale is queued or posted once,
    // the run still ends, and what it spent is booked all the same: the
    // customer's points leave the stored customer, and the sale joins the
    // shift's stored totals.
    void saleOnItsWayWhenTheHolderGoes_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("the post fails: queued") << false;
        QTest::newRow("the post is answered late: posted") << true;
    }
    void saleOnItsWayWhenTheHolderGoes()
    {
        QFETCH(bool, answered);
        // The shift so far: 100.00 opening cash, 80.00 sold, 50.00 of it cash.
        const ShiftsRepository shifts(fx->session);
        shifts.saveSales(Sales{.openCash = Money::of(100), .cashSales = Money::of(50), .totalSales = Money::of(80), .totalCashBox = Money::of(150)});
        fx->useCustomers({customer(1), customer(9, 100)}); // 100 points x 0.05 = 5.00
        fx->cart.selectCustomer(fx->cart.customers().at(1), false);
        fx->add(product(1, 10, true)); // 10.00
        auto pay = std::make_unique<PayCubit>(fx->session);
        pay->setCart(&fx->cart);
        await(pay->getInitData());
        await(pay->init(nullptr, false));
        pay->setPointsText("40");
        pay->loyaltyDiscount();
        QCOMPARE(pay->amountTexts(), (QList<QString>{"2.00", "8.00"}));
        pay->setPaymentMethod(*pay->offeredMethod(PayCubit::cashMethodId), 1);
        fx->bo->failNext(QStringLiteral("POST"), InvoiceRepository::invoicePath,
                         Fault{.kind = answered ? Fault::Kind::Hold : Fault::Kind::Stall});
        const QFuture<void> run = pay->finishPayment(nullptr, false);
        QTRY_COMPARE_WITH_TIMEOUT(fx->posts().size(), 1, 20000);
        pay.reset();
        if (answered)
            QCOMPARE(fx->bo->releaseHeld(), 1);
        else
            fx->bo->goDown(); // the stalled post fails
        QTRY_VERIFY_WITH_TIMEOUT(run.isFinished(), 20000);
        QCOMPARE(fx->queuedNumbers().size(), answered ? 0 : 1);
        QCOMPARE(fx->storedNumbers().size(), answered ? 1 : 0);
        // 10.00 sold, 8.00 of it in cash; 40 points spent of 100.
        const Sales tally = shifts.getCachedSales().value_or(Sales{});
        QCOMPARE(tally.totalSales.toDouble(), 90.0);
        QCOMPARE(tally.cashSales.toDouble(), 58.0);
        QCOMPARE(tally.totalCashBox.toDouble(), 158.0);
        const auto storedPoints = [this] {
            const auto stored = CustomersRepository(fx->session).getCachedCustomers();
            return stored && stored->size() == 2 ? stored->at(1).points.value() : -1.0;
        };
        QTRY_COMPARE(storedPoints(), 60.0);
    }

    // A payment on a credit invoice: a discount above what is left changes
    // nothing, and a refusal of the back office is told as such, never as paid.
    void creditPaymentRefusalAndDiscount()
    {
        const CreditInvoice open = CreditInvoice::fromJson(fx->bo->data("credit_invoices")[1]); // 20.30 left
        fx->pay.prepareCreditPayment(open);
        QCOMPARE(fx->pay.amountTexts(), QList<QString>{"20.30"});
        fx->pay.setDiscountText(1, "20.31");
        fx->pay.changeCreditDiscount();
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 20.30);
        QCOMPARE(fx->pay.amountTexts(), QList<QString>{"20.30"});
        fx->pay.setDiscountText(1, "0.30");
        fx->pay.changeCreditDiscount();
        QCOMPARE(fx->pay.amountTexts(), QList<QString>{"20.00"});
        fx->pay.setDiscountText(1, QString());
        fx->pay.changeCreditDiscount();
        QCOMPARE(fx->pay.amountTexts(), QList<QString>{"20.30"});

        fx->bo->failNext("POST", InvoiceRepository::payCreditPath,
                         Fault{.kind = Fault::Kind::Status, .status = 422, .body = Json{{"status", 0}, {"message", "The shift is closed"}}});
        await(fx->pay.payCredit(nullptr, open));
        QCOMPARE(fx->pay.state(), QStringLiteral("PayCreditError"));
        QVERIFY(fx->feedback.toasts.contains("The shift is closed"));
        QVERIFY(!fx->states.contains("PayCreditSuccess"));
        QCOMPARE(fx->feedback.closed, 0);

        await(fx->pay.payCredit(nullptr, open));
        QCOMPARE(fx->pay.state(), QStringLiteral("PayCreditSuccess"));
        QCOMPARE(fx->feedback.closed, 1);
        QCOMPARE(fx->bo->requestsTo(InvoiceRepository::payCreditPath).size(), 2);
        // Paid in the cashier's open shift (44).
        QCOMPARE(fx->bo->requestsTo(InvoiceRepository::payCreditPath).last().json["payment_shift_id"].dump(), Json(44).dump());
    }

    // The discount is typed as money and travels as that money, two
    // decimals, beside the amount paid: together they settle what is left.
    void creditDiscountTravelsInMoney_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("discount"); // halalas posted
        QTest::newRow("0.40 of 4.40") << 4.40 << "0.40" << qint64(40); // a rate would lose halalas: 9 %
        QTest::newRow("30 of 150") << 150.0 << "30" << qint64(3000);
        QTest::newRow("29 of 100") << 100.0 << "29" << qint64(2900);
        QTest::newRow("all of it") << 20.30 << "20.30" << qint64(2030);
        QTest::newRow("1 of 150") << 150.0 << "1" << qint64(100);
    }
    void creditDiscountTravelsInMoney()
    {
        QFETCH(double, left);
        QFETCH(QString, typed);
        QFETCH(qint64, discount);
        Json row = fx->bo->data("credit_invoices")[0];
        row["id"] = 900;
        row["wanted_amount"] = left;
        row["total"] = left * 4; // never the limit: what is left is
        fx->bo->data("credit_invoices").push_back(row);
        const CreditInvoice open = CreditInvoice::fromJson(row);

        fx->pay.prepareCreditPayment(open);
        fx->pay.setDiscountText(1, typed);
        fx->pay.changeCreditDiscount();
        const qint64 paid = Money::halalas(left) - discount;
        QCOMPARE(fx->pay.totalAfterDiscount().inHalalas(), paid);
        await(fx->pay.payCredit(nullptr, open));
        QCOMPARE(fx->pay.state(), QStringLiteral("PayCreditSuccess"));
        const Json sent = fx->bo->requestsTo(InvoiceRepository::payCreditPath).last().json;
        QCOMPARE(h(sent["discount"]), discount);
        QCOMPARE(h(sent["amount"]), paid);
        const Json &after = fx->bo->data("credit_invoices").back();
        QCOMPARE(after["payment_status"].get<int>(), 1);
        QCOMPARE(h(after["wanted_amount"]), qint64(0));
    }

    // Negative money and a discount above what is left are refused with a
    // message, and nothing is sent.
    void creditPaymentLimits_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::newRow("discount above what is left") << "" << "20.31" << CreditPaymentDTO::moreThanDue;
        QTest::newRow("negative discount") << "20.30" << "-5" << CreditPaymentDTO::negativeAmount;
        QTest::newRow("negative cash") << "-1" << "" << CreditPaymentDTO::negativeAmount;
        QTest::newRow("cash of 10^20") << "100000000000000000000" << "" << CreditPaymentDTO::tooLarge;
        QTest::newRow("cash of 10^10") << "10000000000" << "" << CreditPaymentDTO::tooLarge;
        QTest::newRow("discount of 10^20") << "1" << "100000000000000000000" << CreditPaymentDTO::tooLarge;
    }
    void creditPaymentLimits()
    {
        QFETCH(QString, cash);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        const CreditInvoice open = CreditInvoice::fromJson(fx->bo->data("credit_invoices")[1]); // 20.30 left
        fx->pay.prepareCreditPayment(open);
        fx->pay.setDiscountText(1, discount);
        fx->pay.changeCreditDiscount();
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 20.30); // the amount due never moves for it
        if (!cash.isEmpty())
            fx->pay.setAmountText(0, cash);
        await(fx->pay.payCredit(nullptr, open));
        QCOMPARE(fx->pay.state(), QStringLiteral("PayCreditError"));
        QVERIFY2(fx->feedback.dialogs.contains(message), qPrintable(fx->feedback.dialogs.join(" | ")));
        QVERIFY(fx->bo->requestsTo(InvoiceRepository::payCreditPath).isEmpty());
    }

    // Quick pay: the change, cash and card kept to the total, accounts by the rule.
    void quickPay()
    {
        fx->add(product(1, 43.48)); // 50.00
        fx->openPay(true, true);
        QCOMPARE(fx->pay.amountTexts(), (QList<QString>{"50.00", "", "50.00"}));
        fx->pay.setAmountText(2, "100");
        fx->pay.getQuickRemaining();
        QCOMPARE(fx->pay.remaining().toDouble(), 50.0);
        fx->pay.setAmountText(0, "20");
        fx->pay.getQuickRemaining(true);
        QCOMPARE(fx->pay.amountTexts()[1], QStringLiteral("30.00"));
        fx->finish(); // a card part needs its approval code
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        fx->pay.setApprovalCode("778899");
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json sale = fx->lastPosted();
        QCOMPARE(sale["payments"].size(), size_t(2));
        QCOMPARE(QString::fromStdString(sale["payments"][0]["method_id"].get<std::string>()), QStringLiteral("2"));
        QCOMPARE(QString::fromStdString(sale["payments"][0]["account_id"].get<std::string>()), QStringLiteral("11")); // the cash account
        QCOMPARE(QString::fromStdString(sale["payments"][1]["method_id"].get<std::string>()), QStringLiteral("3"));
        QCOMPARE(QString::fromStdString(sale["payments"][1]["account_id"].get<std::string>()), QStringLiteral("12"));
        QCOMPARE(h(sale["payments"][0]["amount"]) + h(sale["payments"][1]["amount"]), h(sale["total"]));
    }

    // Quick pay books cash to the cash box and the card to a bank account,
    // by the accounts' kind wherever the start-up data lists them, as the
    // pay dialog's tiles do.
    void quickPayBooksByAccountKind_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("kinds"); // the accounts say their kind
        QTest::newRow("cash box first") << QList<int>{0, 1, 2} << true;
        QTest::newRow("cash box last") << QList<int>{1, 2, 0} << true;
        QTest::newRow("cash box between") << QList<int>{1, 0, 2} << true;
        // Without kinds the cash box is the last account, the card's the first.
        QTest::newRow("no kinds, cash box last") << QList<int>{1, 2, 0} << false;
    }
    void quickPayBooksByAccountKind()
    {
        QFETCH(QList<int>, order);
        QFETCH(bool, kinds);
        const Json accounts[] = {Json{{"en_name", "Main cash box"}, {"id", 21}, {"type", "cash"}},
                                 Json{{"en_name", "Mada account"}, {"id", 22}, {"type", 2}},
                                 Json{{"en_name", "Visa account"}, {"id", 23}, {"type", 2}}};
        Json listed = Json::array();
        for (const int i : order) {
            listed.push_back(accounts[i]);
            if (!kinds)
                listed.back().erase("type");
        }
        fx->bo->data(QStringLiteral("init_data"))["payment_accounts"] = listed;
        await(fx->pay.getInitData());
        fx->add(product(1, 43.48)); // 50.00
        fx->openPay(true, true);
        fx->pay.setAmountText(0, "20");
        fx->pay.getQuickRemaining(true);
        fx->pay.setApprovalCode("778899");
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        const Json payments = fx->lastPosted()["payments"];
        QCOMPARE(payments[0]["account_id"].get<std::string>(), std::string("21"));
        QCOMPARE(payments[1]["account_id"].get<std::string>(), std::string("22"));
        // The pay dialog's cash tile books alike.
        fx->add(product(1, 43.48));
        fx->openPay();
        fx->pay.selectPaymentMethod(PaymentMethod::cash);
        QCOMPARE(fx->pay.paymentAccounts().value(0).id, std::optional<qint64>(21));
    }

    // Quick pay's change is what was received less cash and card; a change
    // below 0 means less was received than is paid.
    void quickPayChangeCountsTheCardShare()
    {
        fx->add(product(1, 86.96)); // 100.00
        fx->openPay(true, true);
        fx->pay.setAmountText(0, "60");
        fx->pay.getQuickRemaining(true);
        QCOMPARE(fx->pay.amountTexts()[1], QStringLiteral("40.00"));
        fx->pay.setAmountText(2, "100");
        fx->pay.getQuickRemaining();
        QCOMPARE(fx->pay.remaining().toDouble(), 0.0);
        fx->pay.setAmountText(2, "90");
        fx->pay.getQuickRemaining();
        QCOMPARE(fx->pay.remaining().toDouble(), -10.0);
        fx->pay.setApprovalCode("778899");
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QVERIFY(fx->feedback.toasts.contains("paidLessThanTotal"));
        QVERIFY(fx->posts().isEmpty());
    }

    // "Donate the fraction" gives the part of the change below one riyal;
    // a donation needs its charity, and nothing is recorded without one.
    void donationTakesTheFractionAndNeedsACharity()
    {
        fx->add(product(1, 43.48)); // 50.00
        fx->openPay(true, true);
        fx->pay.setAmountText(2, "63.75");
        fx->pay.getQuickRemaining();
        QCOMPARE(fx->pay.remaining().toDouble(), 13.75);
        await(fx->pay.donate(nullptr, false));
        QCOMPARE(fx->pay.donationText(), QStringLiteral("0.75"));
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QVERIFY(fx->feedback.toasts.contains("please_select_charity"));
        QVERIFY(fx->posts().isEmpty());

        Charity charity;
        charity.text = QStringLiteral("Food bank");
        charity.accountId = JsonNumber::integer(31);
        fx->pay.selectCharity(charity);
        await(fx->pay.donate(nullptr, false));
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        QCOMPARE(h(fx->lastPosted()["donation"]), 75);
    }

    // While the pay dialog or quick pay is open the cart takes no change (a
    // scan behind the dialog is refused and said); a cart that changed
    // anyway is not paid with the old figures: the dialog takes the new
    // total and nothing is recorded until the payments cover it.
    void theCartPaidIsTheCartShown()
    {
        fx->add(product(1, 0.87)); // 1.00
        fx->openPay(true, true);
        fx->pay.setPaymentOpen(true); // as the dialog does
        fx->add(product(2, 1.30));    // scanned behind the dialog
        QCOMPARE(fx->cart.selectedProducts().size(), 1);
        fx->cart.deleteData(); // F10 behind the dialog
        QCOMPARE(fx->cart.selectedProducts().size(), 1);
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        Json sale = fx->lastPosted();
        QCOMPARE(h(sale["total"]), 100);
        QCOMPARE(h(sale["payments"][0]["amount"]) + h(sale["payments"][1]["amount"]), 100);
        QVERIFY(!fx->pay.isPaymentOpen());

        // A cart changed behind an open dialog (no hold in place).
        fx->add(product(1, 0.87));
        fx->openPay();
        fx->add(product(2, 1.30)); // 2.50 now; the dialog still asks 1.00
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceError"));
        QVERIFY(fx->feedback.toasts.contains("cartChangedPayAgain"));
        QCOMPARE(fx->pay.totalAfterDiscount().toDouble(), 2.5);
        QCOMPARE(fx->pay.remaining().toDouble(), 1.5);
        QCOMPARE(fx->posts().size(), 1);
        fx->pay.setAmountText(0, "2.50");
        fx->pay.getRemaining();
        fx->finish();
        QCOMPARE(fx->pay.state(), QStringLiteral("SaveInvoiceSuccess"));
        sale = fx->lastPosted();
        QCOMPARE(h(sale["total"]), 250);
        QCOMPARE(h(sale["payments"][0]["amount"]), 250);
        QCOMPARE(sale["payment_status"].get<int>(), 1);
    }
};

QTEST_MAIN(TestPayCubit)
#include "tst_pay_cubit.moc"
