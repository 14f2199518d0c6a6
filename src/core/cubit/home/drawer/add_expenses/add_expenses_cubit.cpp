/*
 * Builds one expense voucher from typed lines, payment rows, supplier, date and pictures, and
 * posts it. Each change to a line ends in getTotal(), which recomputes the line and voucher texts,
 * then has resetPayments() put the whole total on the first payment row and getRemaining() refresh
 * what is left. request() copies those stored texts instead of computing them again, so an edit
 * that skipped getTotal() would post old figures. init() sets up the first payment row and loads
 * the suppliers; a successful addExpenses() can run it again for the next voucher.
 */
#include "core/cubit/home/drawer/add_expenses/add_expenses_cubit.h"
#include "core/session/session.h"
#include "base/future_anchor.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/utils/feedback_bridge.h"
#include "core/pricing/input_bounds.h"
#include "core/pricing/money.h"
#include "core/helpers/payment_accounts_rule.h"
#include "core/pricing/price_formatter.h"
#include "core/network/api_exception.h"
#include "core/repository/expenses_repo.h"
#include "core/repository/init_data_repository.h"
#include "base/log.h"

namespace {

// A typed number; none when the text is not a number a till takes.
std::optional<double> parsed(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !InputBounds::amount(value))
        return std::nullopt;
    return value;
}

// A row's typed amount; an empty or unreadable one is 0.
Money amountOf(const QString &text)
{
    return Money::of(parsed(text).value_or(0));
}

const QList<PaymentAccounts> &accounts(const std::optional<Init> &init)
{
    // The function returns a reference, so the empty case needs a list that outlives the call.
    static const QList<PaymentAccounts> none;
    return init && init->paymentAccounts ? *init->paymentAccounts : none;
}

// The first element, or none for an empty list. Both branches are spelled as optionals because
// nullopt and a plain T have no common type for the conditional.
template <typename T>
std::optional<T> firstOf(const QList<T> &list)
{
    return list.isEmpty() ? std::nullopt : std::optional<T>(list.first());
}

std::optional<QString> idText(const std::optional<qint64> &id)
{
    return id ? std::optional<QString>(QString::number(*id)) : std::nullopt;
}

// A new row: the first method offered, on that method's account.
ExpensePaymentRow newRow(const AddExpensesCubit &cubit, const std::optional<Init> &init, const QString &amount)
{
    const std::optional<PaymentMethods> method = firstOf(cubit.offeredMethods());
    std::optional<PaymentAccounts> account;
    // Without a method, or without accounts in the start-up data, the row is made with no account,
    // and request() then leaves its accountId absent.
    if (method && !accounts(init).isEmpty())
        account = PaymentAccountsRule::accountFor(accounts(init), *method);
    return ExpensePaymentRow{amount, method, account};
}

} // namespace

// Keeps the store's order, which matters because newRow() takes the first entry as the default.
// Without start-up data the list is empty. A method that has no id also stays in, since an absent
// id differs from creditMethodId.
QList<PaymentMethods> AddExpensesCubit::offeredMethods() const
{
    QList<PaymentMethods> out;
    const auto &init = _session.init();
    if (!init || !init->paymentMethods)
        return out;
    for (const PaymentMethods &m : *init->paymentMethods)
        if (m.id != creditMethodId) // credit is no way to pay an expense
            out.append(m);
    return out;
}

QList<PaymentAccounts> AddExpensesCubit::offeredAccounts(const std::optional<PaymentMethods> &method) const
{
    return method ? PaymentAccountsRule::accountsFor(accounts(_session.init()), *method) : QList<PaymentAccounts>{};
}

// _session is declared before _selectedDate, so it is already bound when the initializer reads
// today's date from its clock. No payment row exists until init() or addPayment() makes one.
AddExpensesCubit::AddExpensesCubit(Session &session, QObject *parent)
    : Cubit(QStringLiteral("AddExpensesCubit"), QStringLiteral("AddExpensesInitial"), parent), _session(session),
      _selectedDate(_session.clock().today())
{
}

QFuture<void> AddExpensesCubit::init(const QWidget *context)
{
    Q_UNUSED(context)
    _payments = {newRow(*this, _session.init(), QString())};

    // The continuation takes the future itself, not its value, so a failed load reaches the catch
    // below when result() rethrows.
    return ExpensesRepo(_session.api()).getSuppliers().then(futureAnchor(), whileAlive(this, [this](QFuture<QList<Supplier>> done) {
        if (isClosed())
            return;
        try {
            const QList<Supplier> suppliers = done.result();
            _suppliers = suppliers;
            // An empty list clears the selection. A repeated init() also replaces the supplier
            // chosen before with the first one loaded.
            _selectedSupplier = firstOf(suppliers);
        } catch (...) {
            // The voucher can still be posted without a supplier.
            qCWarning(lcNetwork) << "the suppliers could not be loaded:" << errorText(std::current_exception());
            return;
        }
        emitState(QStringLiteral("GetSuppliers"));
    }));
}

bool AddExpensesCubit::addProd(const Items &line)
{
    const std::optional<double> price = parsed(line.currentPrice);
    // An empty price is let through and counts as 0 in getTotal(), but a text such as "abc" is
    // refused: parsed() gives none for both, so the emptiness test tells them apart.
    if (!InputBounds::lineCount(line.count) || (!line.currentPrice.trimmed().isEmpty() && !price) ||
        (price && Money::of(*price) < Money())) {
        Feedback::toast(QStringLiteral("expense_invalid_line"));
        return false;
    }
    // A line without an id is always appended. Without this guard two such lines would compare
    // equal and be merged. On a match only the count of the existing line grows by 1; the price
    // and count of the incoming line are not taken over.
    if (line.id) {
        for (qsizetype i = 0; i < _items.size(); ++i)
            if (_items[i].id == line.id)
                return increaseCounter(i);
    }
    _items.append(line);
    getTotal();
    emitState(QStringLiteral("AddProduct"));
    return true;
}

bool AddExpensesCubit::increaseCounter(qsizetype index, const std::optional<QString> &amount)
{
    if (!validIndex(index))
        return false;
    // A typed count replaces the old one: with 2 on the line, "5" makes it 5, not 7. It is checked
    // before the write, so a refused text leaves both line and totals untouched.
    if (amount) {
        const std::optional<double> count = parsed(*amount);
        if (!count || !InputBounds::lineCount(*count))
            return false;
        _items[index].count = *count;
    } else {
        _items[index].count += 1;
    }
    getTotal();
    emitState(QStringLiteral("IncreaseCounter"));
    return true;
}

void AddExpensesCubit::deleteProduct(qsizetype index)
{
    if (!validIndex(index))
        return;
    _items.removeAt(index);
    getTotal();
    emitState(QStringLiteral("DeleteProduct"));
}

void AddExpensesCubit::setTax(std::optional<TaxType> type, qsizetype index)
{
    if (!type || !validIndex(index))
        return;
    _items[index].setTaxType(*type);
    getTotal();
}

bool AddExpensesCubit::setPrice(qsizetype index, const QString &price)
{
    const std::optional<double> value = parsed(price);
    if (!validIndex(index) || !value || Money::of(*value) < Money())
        return false;
    // The text is stored, not the number, because getTotal() parses currentPrice again on each
    // run.
    _items[index].currentPrice = price.trimmed();
    getTotal();
    return true;
}

bool AddExpensesCubit::setDiscount(qsizetype index, Money discount)
{
    if (!validIndex(index) || discount < Money())
        return false;
    _items[index].disVal = discount;
    getTotal();
    return true;
}

TaxBreakdown AddExpensesCubit::getTax(std::optional<qint64> rate, bool included, double price)
{
    TaxRates rates;
    rates.rate1 = double(rate.value_or(0));
    rates.included1 = included;
    // Expense amounts are never ZATCA-rounded.
    return ::getTax(rates, price, false);
}

// Goes through the lines by reference because it also writes each line's own tax and lineTotal
// texts. Listeners get "GetRemaining" from resetPayments() before "GetTotal", and both come before
// the caller's own state, such as "AddProduct".
void AddExpensesCubit::getTotal()
{
    Money net;
    Money tax;
    Money discount;
    double count = 0;
    for (Items &line : _items) {
        const double unit = parsed(line.currentPrice).value_or(0);
        const TaxBreakdown t = getTax(line.taxRate, line.taxIncluded(), unit);
        const double c = line.count;
        // Each line is rounded once; the voucher's figures are sums of the rounded lines.
        const Money lineTax = Money::of((t.tax + t.includedTax) * c);
        const Money lineNet = Money::of(t.price * c);
        net += lineNet;
        tax += lineTax;
        discount += line.disVal; // for the whole line, not per unit
        // This sums quantities, not lines: counts of 2 and 3 give 5.
        count += c;
        line.tax = lineTax.text();
        line.lineTotal = lineNet.text();
    }
    // The discount comes off after tax and does not lower the tax. If a unit breaks down to net 10
    // and added tax 1.5, a count of 3 gives net 30 and tax 4.5; with a discount of 4.5 the total
    // is 30.
    _total = net + tax - discount;
    _subTotalText = net.text();
    _discountText = discount.text();
    _taxText = tax.text();
    _totalText = _total.text();
    _countText = PriceFormatter::format(count);
    resetPayments();
    emitState(QStringLiteral("GetTotal"));
}

// Discards any split typed before: with three rows and a total of 34.50 the amounts become 34.50,
// 0.00 and 0.00. Because getTotal() calls this, editing a line after splitting the payment undoes
// the split.
void AddExpensesCubit::resetPayments()
{
    for (ExpensePaymentRow &row : _payments)
        row.amount = QStringLiteral("0.00");
    if (!_payments.isEmpty())
        _payments.first().amount = _totalText;
    getRemaining();
}

// The result goes below zero when the rows overpay: a total of 100 with rows of 70 and 50 leaves
// -20.
void AddExpensesCubit::getRemaining()
{
    Money left = _total;
    for (const ExpensePaymentRow &row : _payments)
        left -= amountOf(row.amount);
    _remaining = left;
    emitState(QStringLiteral("GetRemaining"));
}

bool AddExpensesCubit::setAmount(qsizetype index, const QString &amount)
{
    if (!validRow(index))
        return false;
    // An empty text is accepted so that a field can be cleared; amountOf() counts it as 0. The row
    // keeps the text exactly as typed.
    if (!amount.trimmed().isEmpty()) {
        const std::optional<double> value = parsed(amount);
        if (!value || Money::of(*value) < Money())
            return false;
    }
    _payments[index].amount = amount;
    getRemaining();
    return true;
}

bool AddExpensesCubit::addPayment(const QWidget *context)
{
    if (_payments.size() >= maxPayments) {
        Feedback::toast(QStringLiteral("cantAddPayments"), context);
        return false;
    }
    // An overpaid voucher leaves nothing to pay, never a negative amount.
    _payments.append(newRow(*this, _session.init(), std::max(Money(), _remaining).text()));
    emitState(QStringLiteral("AddPayment"));
    return true;
}

bool AddExpensesCubit::removePayment(qsizetype index)
{
    // A voucher keeps at least one payment row (the total goes there).
    if (!validRow(index) || _payments.size() <= 1)
        return false;
    // The removed amount would otherwise be missing from the rows, so the whole total goes back to
    // the row that is now first and typed amounts are lost.
    _payments.removeAt(index);
    resetPayments();
    emitState(QStringLiteral("RemovePayment"));
    return true;
}

void AddExpensesCubit::setPaymentMethod(const PaymentMethods &method, qsizetype index)
{
    if (!validRow(index))
        return;
    // When the start-up data has no accounts, only the method changes and the row's account stays
    // as it was.
    _payments[index].method = method;
    // The row's account follows its method: never one the row does not offer.
    if (!accounts(_session.init()).isEmpty())
        _payments[index].account =
            PaymentAccountsRule::keptOrFor(accounts(_session.init()), method, _payments[index].account.value_or(PaymentAccounts{}));
    emitState(QStringLiteral("SetPaymentMethod"));
}

void AddExpensesCubit::setPaymentAccounts(const PaymentAccounts &account, qsizetype index)
{
    if (!validRow(index))
        return;
    _payments[index].account = account;
    emitState(QStringLiteral("SetPaymentAccounts"));
}

// None clears the supplier, unlike selectDate(), setInvoice() and setReceipt(), where none keeps
// the earlier value.
void AddExpensesCubit::setSupplier(const std::optional<Supplier> &supplier)
{
    _selectedSupplier = supplier;
    emitState(QStringLiteral("SetSupplier"));
}

void AddExpensesCubit::selectDate(const std::optional<QDate> &date)
{
    if (date && date->isValid())
        _selectedDate = *date;
    emitState(QStringLiteral("SelectDate"));
}

void AddExpensesCubit::setInvoice(const std::optional<QByteArray> &image)
{
    if (image)
        _invoiceImage = image;
    emitState(QStringLiteral("SetInvoice"));
}

void AddExpensesCubit::setReceipt(const std::optional<QByteArray> &image)
{
    if (image)
        _receiptImage = image;
    emitState(QStringLiteral("SetReceipt"));
}

QString AddExpensesCubit::dateText() const
{
    // Dates read in United States English in both interface languages.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(_selectedDate, QStringLiteral("ddd, M/d/yyyy"));
}

AddExpenses AddExpensesCubit::request() const
{
    AddExpenses r;
    r.items = _items;
    for (const ExpensePaymentRow &row : _payments) {
        Payments p;
        // The amount is parsed from the typed text here, so a row left empty is posted as 0.
        p.amount = amountOf(row.amount);
        p.methodId = idText(row.method ? row.method->id : std::nullopt);
        p.accountId = idText(row.account ? row.account->id : std::nullopt);
        r.payments.append(p);
    }
    r.taxVal = _taxText;
    if (_selectedSupplier) {
        // The Arabic name is preferred; the English one is used only when the Arabic one is
        // absent.
        r.payedTo = _selectedSupplier->arName ? _selectedSupplier->arName : _selectedSupplier->enName;
        r.supplierId = _selectedSupplier->id;
    }
    r.invoiceNo = _invoiceNo;
    if (const auto &init = _session.init(); init && init->store)
        r.storeId = init->store->id;
    // A fixed numeric form for the request, separate from the one dateText() shows on screen.
    r.date = _selectedDate.toString(QStringLiteral("yyyy-MM-dd"));
    r.count = _countText;
    r.receiptNumber = _receiptNumber;
    if (_invoiceImage)
        r.invoiceImage = QString::fromLatin1(_invoiceImage->toBase64());
    if (_receiptImage)
        r.receiptImage = QString::fromLatin1(_receiptImage->toBase64());
    if (_session.user && _session.user->user)
        r.shiftId = _session.user->user->shiftId;
    r.total = _totalText;
    r.subTotal = _subTotalText;
    return r;
}

QFuture<bool> AddExpensesCubit::addExpenses(const QWidget *context)
{
    // The right is checked where the voucher is posted, not only where the screen opens.
    if (!_session.rights().canAddExpenses) {
        Feedback::toast(QStringLiteral("no_access"), context);
        return QtFuture::makeReadyFuture(false);
    }
    // One post at a time: a second tap must not record the voucher twice.
    if (_saving)
        return QtFuture::makeReadyFuture(false);
    _saving = true;
    // The voucher is copied before the loading state is emitted, so edits made by listeners or
    // during the request do not change what is sent.
    const AddExpenses voucher = request();
    emitState(QStringLiteral("AddExpensesLoading"));

    const QPointer<QWidget> screen(const_cast<QWidget *>(context));
    // The guarded pointer is null both when no screen was given and when the screen has since been
    // destroyed. This flag tells the two apart: without a screen the form is still set up again,
    // but for a destroyed one init() is skipped.
    const bool hadScreen = context != nullptr;
    return ExpensesRepo(_session.api()).addExpenses(context, voucher).then(futureAnchor(), whileAlive(this, [this, screen, hadScreen](bool added) {
        if (isClosed())
            return added;
        // Released before "AddExpensesDone" goes out, so a listener may start the next save at
        // once. That state is emitted for a refused voucher too, whose entries all stay in place
        // for another try.
        _saving = false;
        emitState(QStringLiteral("AddExpensesDone"));
        if (!added)
            return added;
        _invoiceNo.clear();
        _selectedDate = _session.clock().today();
        _items.clear();
        // Has to follow the clearing of the lines, so that all totals and the remaining amount
        // fall back to zero before init() replaces the payment rows.
        getTotal();
        if (!hadScreen || screen)
            init(screen.data());
        return added;
    }));
}
