#include "awaiting.h"
#include "paying_session.h"

#include <QComboBox>

#include "core/enums/tax_type.h"
#include "core/pricing/price_formatter.h"

#include "ui/screens/home/body/invoice/pay/widgets/pay_dropdown.h"
#include "ui/screens/home/drawer_screens/add_expenses/add_expenses.h"
#include "ui/screens/home/drawer_screens/add_expenses/widgets/total_item.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_list_model.h"
#include "ui/screens/home/drawer_screens/invoices/invoice_screen.h"
#include "ui/screens/home/drawer_screens/widgets/pay_credit.h"

using paying::h;

namespace {
// An id or a text as the back office keeps it (a number or a text).
QString asText(const BackOffice::Json &v)
{
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    return paying::text(v);
}
// Halalas as the screens write money: "9.75".
QString money(qint64 halalas)
{
    return QStringLiteral("%1.%2").arg(halalas / 100).arg(halalas % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

// The figures the back office stores are the figures the cashier saw: each
// walk states its own figures from the demo prices and the store below,
// reads them on the screen and finds them in what the back office stored.
// Split rows keep the account their method shows, points leave with the
// method that paid them, a credit payment posts its discount in money, and
// an expense voucher posts its header's tax and its rows' accounts.
class TestPostedFiguresE2E : public PayingTest
{
    Q_OBJECT

    // A store whose accounts say their kind, listed cash box first (as a
    // back office other than the demo's lists them), with Visa beside Mada.
    struct Named
    {
        qint64 id;
        const char *en;
        const char *ar;
    };
    static constexpr Named cash{2, "Cash", "نقدي"}, mada{3, "Mada", "مدى"}, visa{4, "Visa", "فيزا"};
    static constexpr Named cashBox{101, "Main cash box", "الصندوق الرئيسي"}, madaAccount{102, "Mada account", "حساب مدى"},
                           visaAccount{103, "Visa account", "حساب فيزا"};
    // Demo prices: a yoghurt 15.00 with its 15 % inside, a croissant 5.00 plus 15 %.
    static inline const QString yoghurt = QStringLiteral("6280000010184");
    static inline const QString croissant = QStringLiteral("6280000010115");
    static constexpr qint64 yoghurtAndCroissant = 1500 + 575;
    static inline const QString juice = QStringLiteral("6280000010023"); // bought in as an expense
    static constexpr qint64 abdullah = 6;       // 120 points, no discount of his own
    static constexpr double pointValue = 0.05; // the store's point value

    QString language;

    QString shown(const Named &n) const
    {
        return QString::fromUtf8(language == QLatin1String("ar") ? n.ar : n.en);
    }
    void useTheStore()
    {
        BackOffice::Json &init = s->server().data("init_data");
        const auto method = [](const Named &n, int type) {
            return BackOffice::Json{{"id", n.id}, {"name", QString::fromUtf8(n.en).toLower().toStdString()}, {"text", n.en},
                                    {"type", type}, {"ar_name", n.ar}, {"en_name", n.en}, {"rates", BackOffice::Json::array()}};
        };
        init["payment_methods"] = BackOffice::Json::array(
            {method(cash, 1), method(mada, 2), method(visa, 2),
             BackOffice::Json{{"id", 1}, {"type", 3}, {"ar_name", "آجل"}, {"en_name", "Credit"}, {"text", "Credit"}}});
        const auto account = [](const Named &n, const char *kind) {
            return BackOffice::Json{{"id", n.id}, {"text", n.en}, {"ar_name", n.ar}, {"en_name", n.en}, {"store_id", 7}, {"type", kind}};
        };
        init["payment_accounts"] = BackOffice::Json::array(
            {account(cashBox, "cash"), account(madaAccount, "bank"), account(visaAccount, "bank")});
    }
    void start()
    {
        useTheStore();
        s->startAndSignIn(false, language);
    }

    // The drop-down of that name in a part of the dialog (a payment row).
    PayDropdown *dropdownIn(const QString &part, const QString &name) const
    {
        QWidget *w = s->dialogNamed(part);
        return w ? w->findChild<PayDropdown *>(name) : nullptr;
    }
    // Opens the drop-down where it stands and clicks the entry, as a person does.
    Act choose(PayDropdown *dropdown, const QString &entry)
    {
        if (!dropdown)
            return Act::failed(QStringLiteral("no such drop-down on the screen for \"%1\"").arg(entry));
        if (Act act = s->clickAt(dropdown->combo(), dropdown->combo()->rect().center()); !act)
            return act;
        return s->clickItem(entry);
    }
    static QString shownIn(const PayDropdown *d) { return d ? d->combo()->currentText() : QString(); }
    QString amountIn(const QString &row) const { return s->rowAmount(row); }
    // A posted payment line: amount in halalas, method id, account id.
    static std::tuple<qint64, QString, QString> line(const BackOffice::Json &p)
    {
        return {h(p["amount"]), asText(p["method_id"]), asText(p["account_id"])};
    }
    static std::tuple<qint64, QString, QString> line(qint64 amount, const Named &method, const Named &account)
    {
        return {amount, QString::number(method.id), QString::number(account.id)};
    }
    double storedPoints(qint64 customer) const
    {
        for (const auto &c : s->server().data("customers"))
            if (c.value("id", qint64(-1)) == customer)
                return c["points"].get<double>();
        return -1;
    }
    void sellYoghurtAndCroissant()
    {
        // The yoghurt's tag (not among the reckoner's): 15.00 with its 15 % inside.
        s->sellOne(yoghurt, reckoner::Tag{yoghurt, 1018, QStringLiteral("Yoghurt Large"), 1500, 15, true, 0, false});
        s->sellOne(croissant);
    }
    // F8, and the dialog shows the sale's total.
    void openPayDialog()
    {
        s->openPayDialog();
        QVERIFY(waitUntil([&] { return qobject_cast<AppText *>(s->dialogNamed("totalValue"))->displayedText() == money(yoghurtAndCroissant); },
                          "qobject_cast<AppText *>(s->dialogNamed(\"totalValue\"))->displayedText() == money(yoghurtAndCroissant)"));
    }

private Q_SLOTS:
    // Cash 5.00 on the cash box and the rest on Mada's account, each row's
    // method changed after it was made; then Visa on its own account beside cash.
    void splitRowsPostTheAccountsTheyShow_data() { bothLanguages(); }
    void splitRowsPostTheAccountsTheyShow()
    {
        QFETCH(QString, language);
        this->language = language;
        start();

        sellYoghurtAndCroissant();
        openPayDialog();
        ACT(s->click(s->tr("multipayment"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow0"); }, "s->dialogNamed(\"paymentRow0\")"));
        // The split starts on Mada for the whole sale; the cashier makes it cash.
        QVERIFY(waitUntil([&] { return shownIn(dropdownIn("paymentRow0", "methodDropdown")) == shown(mada); },
                          "shownIn(dropdownIn(\"paymentRow0\", \"methodDropdown\")) == shown(mada)"));
        QCOMPARE(shownIn(dropdownIn("paymentRow0", "accountDropdown")), shown(madaAccount));
        ACT(choose(dropdownIn("paymentRow0", "methodDropdown"), shown(cash)));
        QVERIFY(waitUntil([&] { return shownIn(dropdownIn("paymentRow0", "accountDropdown")) == shown(cashBox); },
                          "shownIn(dropdownIn(\"paymentRow0\", \"accountDropdown\")) == shown(cashBox)"));
        ACT(s->fill(s->tr("theAmount"), "5"));
        ACT(s->click(s->tr("addPaymentMethod"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow1"); }, "s->dialogNamed(\"paymentRow1\")"));
        QVERIFY(waitUntil([&] { return amountIn("paymentRow1") == money(yoghurtAndCroissant - 500); },
                          "amountIn(\"paymentRow1\") == money(yoghurtAndCroissant - 500)"));
        ACT(choose(dropdownIn("paymentRow1", "methodDropdown"), shown(mada)));
        QVERIFY(waitUntil([&] { return shownIn(dropdownIn("paymentRow1", "accountDropdown")) == shown(madaAccount); },
                          "shownIn(dropdownIn(\"paymentRow1\", \"accountDropdown\")) == shown(madaAccount)"));
        // What the rows show, before the cashier pays.
        QCOMPARE(shownIn(dropdownIn("paymentRow0", "methodDropdown")), shown(cash));
        QCOMPARE(shownIn(dropdownIn("paymentRow0", "accountDropdown")), shown(cashBox));
        QCOMPARE(shownIn(dropdownIn("paymentRow1", "methodDropdown")), shown(mada));
        s->saveShot(QStringLiteral("posted-split-") + language);
        s->checkout();
        s->awaitSaved(1);
        s->cancelPrinters();
        BackOffice::Json stored = s->server().data("invoices").back();
        QCOMPARE(h(stored["total"]), yoghurtAndCroissant);
        QCOMPARE(stored["payments"].size(), size_t(2));
        QCOMPARE(line(stored["payments"][0]), line(500, cash, cashBox));
        QCOMPARE(line(stored["payments"][1]), line(yoghurtAndCroissant - 500, mada, madaAccount));

        // Visa on the account the cashier picks for it, the rest in cash.
        sellYoghurtAndCroissant();
        openPayDialog();
        ACT(s->click(s->tr("multipayment"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow0"); }, "s->dialogNamed(\"paymentRow0\")"));
        ACT(choose(dropdownIn("paymentRow0", "methodDropdown"), shown(visa)));
        ACT(choose(dropdownIn("paymentRow0", "accountDropdown"), shown(visaAccount)));
        ACT(s->fill(s->tr("theAmount"), "15.75"));
        ACT(s->click(s->tr("addPaymentMethod"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->dialogNamed("paymentRow1"); }, "s->dialogNamed(\"paymentRow1\")"));
        QVERIFY(waitUntil([&] { return shownIn(dropdownIn("paymentRow1", "methodDropdown")) == shown(cash); },
                          "shownIn(dropdownIn(\"paymentRow1\", \"methodDropdown\")) == shown(cash)"));
        QCOMPARE(shownIn(dropdownIn("paymentRow1", "accountDropdown")), shown(cashBox));
        QCOMPARE(shownIn(dropdownIn("paymentRow0", "accountDropdown")), shown(visaAccount));
        s->checkout();
        s->awaitSaved(2);
        s->cancelPrinters();
        stored = s->server().data("invoices").back();
        QCOMPARE(line(stored["payments"][0]), line(1575, visa, visaAccount));
        QCOMPARE(line(stored["payments"][1]), line(yoghurtAndCroissant - 1575, cash, cashBox));
    }

    // "Pay with points", then Cash: the points go, the customer keeps them;
    // the next dialog offers the balance the back office holds; a sale that
    // pays with points spends exactly those.
    void pointsLeaveWithTheirMethod_data() { bothLanguages(); }
    void pointsLeaveWithTheirMethod()
    {
        QFETCH(QString, language);
        this->language = language;
        start();
        const auto pointsShown = [this](double points) {
            return s->sees(PriceFormatter::format(points) + QStringLiteral(" 🌟"));
        };

        s->chooseCustomer(QStringLiteral("Abdullah Alharbi"));
        sellYoghurtAndCroissant();
        openPayDialog();
        QVERIFY(waitUntil([&] { return pointsShown(120); }, "pointsShown(120)"));
        ACT(s->click(s->tr("payWithPoints"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->field("pointsField")->text() == QStringLiteral("120"); },
                          "s->field(\"pointsField\")->text() == QStringLiteral(\"120\")"));
        // The cashier changes their mind: cash for the whole sale.
        ACT(s->click(s->tr("cash"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->field("pointsField")->text() == QString(); },
                          "s->field(\"pointsField\")->text() == QString()"));
        s->checkout();
        s->awaitSaved(1);
        s->cancelPrinters();
        BackOffice::Json stored = s->server().data("invoices").back();
        QCOMPARE(stored["payments"].size(), size_t(1));
        QCOMPARE(line(stored["payments"][0]), line(yoghurtAndCroissant, cash, cashBox));
        QCOMPARE(stored["use_point"].get<double>(), 0.0);
        QCOMPARE(storedPoints(abdullah), 120.0);

        // The next sale offers the balance she still holds, and spends it.
        s->chooseCustomer(QStringLiteral("Abdullah Alharbi"));
        sellYoghurtAndCroissant();
        openPayDialog();
        QVERIFY(waitUntil([&] { return pointsShown(120); }, "pointsShown(120)"));
        ACT(s->click(s->tr("payWithPoints"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->field("pointsField")->text() == QStringLiteral("120"); },
                          "s->field(\"pointsField\")->text() == QStringLiteral(\"120\")"));
        const qint64 worth = h(120 * pointValue);
        QVERIFY(waitUntil([&] { return amountIn("paymentRow0") == money(worth); },
                          "amountIn(\"paymentRow0\") == money(worth)"));
        QVERIFY(waitUntil([&] { return amountIn("paymentRow1") == money(yoghurtAndCroissant - worth); },
                          "amountIn(\"paymentRow1\") == money(yoghurtAndCroissant - worth)"));
        // The balance row shows one of the store's accounts, the one it posts.
        std::optional<Named> balanceAccount;
        for (const Named &a : {cashBox, madaAccount, visaAccount})
            if (shownIn(dropdownIn("paymentRow0", "accountDropdown")) == shown(a))
                balanceAccount = a;
        QVERIFY2(balanceAccount, qPrintable(shownIn(dropdownIn("paymentRow0", "accountDropdown"))));
        s->checkout();
        s->awaitSaved(2);
        s->cancelPrinters();
        stored = s->server().data("invoices").back();
        QCOMPARE(asText(stored["payments"][0]["method_id"]), QStringLiteral("16"));
        QCOMPARE(asText(stored["payments"][0]["account_id"]), QString::number(balanceAccount->id));
        QCOMPARE(h(stored["payments"][0]["amount"]), worth);
        QCOMPARE(stored["use_point"].get<double>(), 120.0);
        QCOMPARE(storedPoints(abdullah), 0.0);

        s->chooseCustomer(QStringLiteral("Abdullah Alharbi"));
        sellYoghurtAndCroissant();
        openPayDialog();
        QVERIFY(waitUntil([&] { return pointsShown(0); }, "pointsShown(0)"));
    }

    // 0.40 off 4.40 due: posted as 0.40 in money beside 4.00 paid, and the
    // list shows nothing received on an unpaid invoice.
    void creditPaymentPostsItsDiscount_data() { bothLanguages(); }
    void creditPaymentPostsItsDiscount()
    {
        QFETCH(QString, language);
        this->language = language;
        const qint64 id = 544;
        s->server().data("credit_invoices").push_back(BackOffice::Json{
            {"id", id}, {"store_id", 7}, {"invoice_no", "INV-C-0044"}, {"total", 4.40}, {"wanted_amount", 4.40},
            {"full_total", 4.40}, {"payment_status", 0}, {"customer_id", abdullah}, {"ar_customer_name", "عبدالله الحربي"},
            {"en_customer_name", "Abdullah Alharbi"}, {"invoice_date", "2026-12-01 10:00:00.000"},
            {"products", BackOffice::Json::array()}, {"payments", BackOffice::Json::array()}});
        start();

        s->drawerEntry(QStringLiteral("customerCredit"));
        InvoiceScreen *list = nullptr;
        QVERIFY(waitUntil([&] { return (list = s->openDialog<InvoiceScreen>()); },
                          "(list = s->openDialog<InvoiceScreen>())"));
        ACT(s->fill(s->tr("search"), QStringLiteral("INV-C-0044")));
        QVERIFY(waitUntil([&] { return list->model()->shownCount() == 1; }, "list->model()->shownCount() == 1"));
        const auto cell = [list](int column) { return list->model()->index(0, column).data().toString(); };
        QCOMPARE(cell(InvoiceListModel::InvoiceNo), QStringLiteral("INV-C-0044"));
        QCOMPARE(cell(InvoiceListModel::Amount), QStringLiteral("0.00")); // received
        QCOMPARE(cell(InvoiceListModel::Remaining), QStringLiteral("4.40"));
        s->saveShot(QStringLiteral("posted-credit-list-") + language);
        ACT(s->clickCell(QStringLiteral("INV-C-0044"), InvoiceListModel::Pay));
        QVERIFY(waitUntil([&] { return s->openDialog<PayCredit>(); }, "s->openDialog<PayCredit>()"));
        ACT(s->fill(s->tr("discountAmount"), QStringLiteral("0.40")));
        QVERIFY(waitUntil([&] { return s->field("creditCash")->text() == QStringLiteral("4.00"); },
                          "s->field(\"creditCash\")->text() == QStringLiteral(\"4.00\")"));
        QVERIFY(waitUntil([&] { return s->sees(reckoner::Cart::riyals(400, language)); },
                          "s->sees(reckoner::Cart::riyals(400, language))"));
        // Paid by Mada: the account shown is Mada's.
        ACT(choose(s->openDialog<PayCredit>()->findChildren<PayDropdown *>().value(0), shown(mada)));
        QVERIFY(waitUntil([&] { return shownIn(s->openDialog<PayCredit>()->findChildren<PayDropdown *>().value(1)) == shown(madaAccount); },
                          "shownIn(s->openDialog<PayCredit>()->findChildren<PayDropdown *>().value(1)) == shown(madaAccount)"));
        s->saveShot(QStringLiteral("posted-credit-payment-") + language);
        ACT(s->click(s->tr("finishPay"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return !s->openDialog<PayCredit>(); }, "!s->openDialog<PayCredit>()"));

        const auto posts = s->server().requestsTo(InvoiceRepository::payCreditPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(h(posts[0].json["amount"]), 400);
        QCOMPARE(h(posts[0].json["discount"]), 40);
        QCOMPARE(posts[0].json["method_id"].get<qint64>(), mada.id);
        QCOMPARE(posts[0].json["account_id"].get<qint64>(), madaAccount.id);
        for (const auto &row : s->server().data("credit_invoices"))
            if (row["id"] == id) {
                QCOMPARE(h(row["wanted_amount"]), 0);
                QCOMPARE(row["payment_status"].get<int>(), 1);
            }
    }

    // An expense at 20.00 with its tax "not included": 3.00 of tax on top,
    // 23.00 in all, shown and posted; each payment row on the account it shows.
    void expenseVoucherPostsWhatItShows_data() { bothLanguages(); }
    void expenseVoucherPostsWhatItShows()
    {
        QFETCH(QString, language);
        this->language = language;
        start();
        s->drawerEntry(QStringLiteral("add_expenses"));
        expenses::AddExpenses *screen = nullptr;
        QVERIFY(waitUntil([&] { return (screen = qobject_cast<expenses::AddExpenses *>(s->home()->currentBody())); },
                          "(screen = qobject_cast<expenses::AddExpenses *>(s->home()->currentBody()))"));
        QVERIFY(waitUntil([&] { return screen->supplierDropdown(); }, "screen->supplierDropdown()"));

        // The header's tax first, then the product by its barcode, 1 at 20.
        ACT(choose(screen->findChild<PayDropdown *>(QStringLiteral("expensePickerTax")), TaxTypeEx::name(TaxType::vatNotIncluded, s->shownLanguage)));
        ACT(s->click(s->tr("products")));
        QVERIFY(waitUntil([&] { return s->focused() && s->focused()->inherits("QLineEdit"); },
                          "s->focused() && s->focused()->inherits(\"QLineEdit\")"));
        ACT(s->type(juice));
        ACT(s->clickItem(language == QLatin1String("ar") ? QStringLiteral("عصير برتقال وسط") : QStringLiteral("Orange Juice Medium")));
        ACT(s->fill(s->tr("thePrice"), QStringLiteral("20")));
        ACT(s->click(s->tr("add"), QAccessible::Button));
        QList<expenses::TotalItem *> totals;
        QVERIFY(waitUntil([&] { return (totals = screen->findChildren<expenses::TotalItem *>()).size() == 5; },
                          "(totals = screen->findChildren<expenses::TotalItem *>()).size() == 5"));
        // sub total, tax, count, discount, total
        QVERIFY(waitUntil([&] { return totals[4]->value() == QStringLiteral("23.00"); },
                          "totals[4]->value() == QStringLiteral(\"23.00\")"));
        QCOMPARE(totals[0]->value(), QStringLiteral("20.00"));
        QCOMPARE(totals[1]->value(), QStringLiteral("3.00"));

        // The first row as it opens: cash on the cash box; 20.00 of it, and
        // 3.00 by Visa on Visa's account.
        // (The rows are made again when one is added: each is found anew.)
        const auto row = [screen](const char *name) -> PayDropdown * {
            for (PayDropdown *d : screen->findChildren<PayDropdown *>(QString::fromLatin1(name)))
                if (d->isVisible())
                    return d;
            return nullptr;
        };
        QCOMPARE(shownIn(row("expenseMethod0")), shown(cash));
        QCOMPARE(shownIn(row("expenseAccount0")), shown(cashBox));
        ACT(s->fill(s->tr("theAmount"), QStringLiteral("20")));
        ACT(s->click(s->tr("addPaymentMethod")));
        QVERIFY(waitUntil([&] { return row("expenseMethod1"); }, "row(\"expenseMethod1\")"));
        ACT(choose(row("expenseMethod1"), shown(visa)));
        ACT(choose(row("expenseAccount1"), shown(visaAccount)));
        QVERIFY(waitUntil([&] { return shownIn(row("expenseAccount1")) == shown(visaAccount); },
                          "shownIn(row(\"expenseAccount1\")) == shown(visaAccount)"));
        QCOMPARE(shownIn(row("expenseMethod1")), shown(visa));
        QCOMPARE(shownIn(row("expenseAccount0")), shown(cashBox));
        s->saveShot(QStringLiteral("posted-expense-") + language);
        ACT(s->click(s->tr("save"), QAccessible::Button));
        QVERIFY(waitUntil([&] { return s->server().data(QStringLiteral("expenses")).size() == size_t(1); },
                          "s->server().data(QStringLiteral(\"expenses\")).size() == size_t(1)"));
        const BackOffice::Json voucher = s->server().data(QStringLiteral("expenses"))[0];
        QCOMPARE(asText(voucher["total"]), QStringLiteral("23.00"));
        QCOMPARE(asText(voucher["sub_total"]), QStringLiteral("20.00"));
        QCOMPARE(asText(voucher["tax_val"]), QStringLiteral("3.00"));
        QCOMPARE(asText(voucher["items"][0]["tax"]), QStringLiteral("3.00"));
        QCOMPARE(voucher["items"][0]["tax_id"].get<int>(), 2);
        QCOMPARE(voucher["payments"].size(), size_t(2));
        QCOMPARE(line(voucher["payments"][0]), line(2000, cash, cashBox));
        QCOMPARE(line(voucher["payments"][1]), line(300, visa, visaAccount));
    }
};

QTEST_MAIN(TestPostedFiguresE2E)
#include "moc_paying_session.cpp"
#include "tst_posted_figures_e2e_xvfb.moc"
