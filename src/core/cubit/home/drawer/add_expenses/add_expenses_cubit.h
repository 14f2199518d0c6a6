#pragma once

#include "core/session/session.h"
#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/dto/add_expenses.h"
#include "core/pricing/tax_calculator.h"
#include "core/model/init/payment_accounts.h"
#include "core/model/init/payment_methods.h"
#include "core/model/supplier.h"
#include "core/pricing/money.h"

class QWidget;

// One payment row of an expense voucher: the typed amount (empty counts as
// 0), the method and the account that pays.
struct ExpensePaymentRow
{
    QString amount;
    std::optional<PaymentMethods> method;
    std::optional<PaymentAccounts> account;
};

// The expense voucher being entered: supplier, the supplier's invoice number,
// date, lines with their tax kinds, totals, one to three payment rows, a
// receipt number and two pictures. Payment methods, accounts and the store
// come from the start-up data of its session (Session::init()).
//
// Expense tax is simple: each line has one rate, included in its price or
// added to it, never ZATCA-rounded. Line taxes and line totals are rounded to
// halalas, and the voucher's texts are sums of those, so the posted tax and
// sub total always equal the sums of the lines.
//
// States: "AddExpensesInitial", "GetSuppliers", "SetSupplier", "SelectDate",
// "AddProduct", "IncreaseCounter", "DeleteProduct", "GetTotal",
// "GetRemaining", "AddPayment", "RemovePayment", "SetPaymentMethod",
// "SetPaymentAccounts", "SetInvoice", "SetReceipt", "AddExpensesLoading",
// "AddExpensesDone".
class AddExpensesCubit : public Cubit
{
    Q_OBJECT
public:
    static constexpr int maxPayments = 3;
    static constexpr qint64 creditMethodId = 1;

    // The methods an expense is paid by: the store's, credit left out.
    QList<PaymentMethods> offeredMethods() const;
    // The accounts a row paid by the method offers, the first being the
    // one the row takes (one rule with the pay dialogs).
    QList<PaymentAccounts> offeredAccounts(const std::optional<PaymentMethods> &method) const;

    explicit AddExpensesCubit(Session &session, QObject *parent = nullptr);

    // Starts the supplier load (the future ends when it has; a failed load
    // leaves suppliers() absent and shows nothing) and sets up one payment
    // row: empty amount, the first method offered and its account.
    QFuture<void> init(const QWidget *context = nullptr);

    // Appends the line, or adds 1 to the count of a line with the same id.
    // A count of 0 or below, or a negative or unreadable price, is refused.
    bool addProd(const Items &line);
    // Without an amount the count grows by 1; with one the count becomes it.
    // An amount that is not a number above 0 is refused (the count stays).
    bool increaseCounter(qsizetype index, const std::optional<QString> &amount = std::nullopt);
    void deleteProduct(qsizetype index);
    // Sets the line's tax kind: its id, status, rate (15 or 0) and inclusion.
    void setTax(std::optional<TaxType> type, qsizetype index);
    // The unit price the totals use; a negative or unreadable price is refused.
    bool setPrice(qsizetype index, const QString &price);
    // The discount of the whole line; negative amounts are refused.
    bool setDiscount(qsizetype index, Money discount);

    // One unit's tax at a rate (none: 0), included in the price or added.
    static TaxBreakdown getTax(std::optional<qint64> rate, bool included, double price);
    // Recomputes line texts and totals, then puts the total in the first
    // payment row.
    void getTotal();
    void resetPayments();
    void getRemaining();

    // A negative or unreadable amount is refused (the row keeps its amount).
    bool setAmount(qsizetype index, const QString &amount);
    // A fourth row is refused with "cantAddPayments".
    bool addPayment(const QWidget *context = nullptr);
    // The only row cannot be removed.
    bool removePayment(qsizetype index);
    // The row keeps its account when the method offers it, else takes the method's.
    void setPaymentMethod(const PaymentMethods &method, qsizetype index);
    void setPaymentAccounts(const PaymentAccounts &account, qsizetype index);

    void setSupplier(const std::optional<Supplier> &supplier);
    void setInvoiceNo(const QString &invoiceNo) { _invoiceNo = invoiceNo; }
    void setReceiptNumber(const QString &receiptNumber) { _receiptNumber = receiptNumber; }
    // A picked date; none (a cancelled pick) keeps the date. Emits either way.
    void selectDate(const std::optional<QDate> &date);
    // A picked picture's bytes; none (a cancelled pick) keeps the previous one.
    void setInvoice(const std::optional<QByteArray> &image);
    void setReceipt(const std::optional<QByteArray> &image);

    // The voucher as it would be posted now.
    AddExpenses request() const;
    // Posts the voucher (the repository shows the outcome). On success the
    // lines, totals, invoice number, date and payment rows start afresh;
    // the receipt number and pictures stay. A save while one is on its way
    // gives false at once.
    QFuture<bool> addExpenses(const QWidget *context = nullptr);

    const std::optional<QList<Supplier>> &suppliers() const { return _suppliers; }
    const std::optional<Supplier> &selectedSupplier() const { return _selectedSupplier; }
    const QString &invoiceNo() const { return _invoiceNo; }
    const QDate &selectedDate() const { return _selectedDate; }
    // "Tue, 3/5/2024"
    QString dateText() const;
    const QList<Items> &items() const { return _items; }
    const QString &subTotalText() const { return _subTotalText; }
    const QString &discountText() const { return _discountText; }
    const QString &taxText() const { return _taxText; }
    const QString &totalText() const { return _totalText; }
    const QString &countText() const { return _countText; }
    const QList<ExpensePaymentRow> &payments() const { return _payments; }
    Money remaining() const { return _remaining; }
    const QString &receiptNumber() const { return _receiptNumber; }
    const std::optional<QByteArray> &invoiceImage() const { return _invoiceImage; }
    const std::optional<QByteArray> &receiptImage() const { return _receiptImage; }

private:
    Session &_session;
    bool validIndex(qsizetype index) const { return index >= 0 && index < _items.size(); }
    bool validRow(qsizetype index) const { return index >= 0 && index < _payments.size(); }

    std::optional<QList<Supplier>> _suppliers;
    std::optional<Supplier> _selectedSupplier;
    QString _invoiceNo;
    QDate _selectedDate;
    QList<Items> _items;
    QString _subTotalText = QStringLiteral("0.00");
    QString _discountText = QStringLiteral("0.00");
    QString _taxText = QStringLiteral("0.00");
    Money _total;
    QString _totalText = QStringLiteral("0.00");
    QString _countText = QStringLiteral("0");
    QList<ExpensePaymentRow> _payments;
    Money _remaining;
    QString _receiptNumber;
    std::optional<QByteArray> _invoiceImage;
    std::optional<QByteArray> _receiptImage;
    bool _saving = false;
};
