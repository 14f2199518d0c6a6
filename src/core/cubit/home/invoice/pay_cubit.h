#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "core/cubit/cubit.h"
#include "core/cubit/home/invoice/checkout_refusals.h"
#include "core/cubit/home/invoice/pay_checkout.h"
#include "core/cubit/home/invoice/pay_snapshot.h"
#include "core/cubit/home/invoice/credit_invoice_payment.h"
#include "core/cubit/home/invoice/pay_cubit_hooks.h"
#include "core/cubit/home/invoice/pay_rows.h"
#include "core/cubit/home/invoice/pay_startup.h"
#include "core/cubit/home/invoice/pay_support.h"
#include "core/enums/discount_type.h"
#include "core/enums/order_type.h"
#include "core/enums/payment_method.h"
#include "core/pricing/line_pricing.h"
#include "core/model/charity.h"
#include "core/model/customer.h"
#include "core/model/payments.h"
#include "core/model/init/init.h"
#include "core/session/session.h"
#include "core/model/invoice.h"
#include "core/model/invoice/invoice_model.h"
#include "core/repository/invoice_repository.h"

class InvoiceCubit;
struct Coupon;
struct CreditInvoice;
struct Invoice;

// The checkout state holder: the store's start-up data, the payment rows of
// the pay dialogs, the amount due after the invoice discount, the remaining
// amount, the loyalty, coupon, donation and note entries, and checkout.
//
// Money is compared in whole halalas. The dialogs bind their fields to the
// texts held here (set...Text) and call the operations; every change is
// announced by a state (screens rebuild on any of them):
// "PayInitial", "Init", "GetInitLoading", "GetInitSuccess", "GetInitFailed",
// "SaveInvoiceLoading", "SaleCompleted", "SaveInvoiceSuccess", "SaveInvoiceError",
// "PayCreditLoading", "PayCreditSuccess", "PayCreditError", "GotCharities",
// "CharitySelected", "Donate", "LoyaltyDiscount", "GetRemaining",
// "SetDiscountType", "ChangeDiscount", "SetPaymentMethod",
// "SetPaymentAccounts", "SetInvoiceType", "ChangeOrderType",
// "RemovePayment", "AddPayment", "FieldChanged".
// Its parts (start-up data, checkout, a credit payment) reach it
// only through its public face, the rows it hands them and PayHost; the
// checkout only through PayHost, CheckoutHost and the snapshot it takes.
class PayCubit : public Cubit, private PayHost, private CheckoutHost
{
    Q_OBJECT
public:
    static inline const QString invoiceNumberKey = QStringLiteral("invoice_number");
    static inline const QString invoiceSettingsKey = QStringLiteral("invoice_settings");
    static inline const QString printCountKey = QStringLiteral("print_count");
    static inline const QString offlineQueueKey = QStringLiteral("invoice");
    // The method ids checkout treats specially.
    static constexpr qint64 creditMethodId = CheckoutRules::creditMethodId;
    static constexpr qint64 cashMethodId = CheckoutRules::cashMethodId;
    static constexpr qint64 madaMethodId = CheckoutRules::madaMethodId;
    static constexpr qint64 balanceMethodId = CheckoutRules::balanceMethodId;

    explicit PayCubit(Session &session, QObject *parent = nullptr);
    ~PayCubit() override;

    // ---- Neighbours (set by the screen that creates the holder) ----
    void setCart(InvoiceCubit *cart);
    InvoiceCubit *cart() const { return _cart; }
    void setFeedback(PayFeedback *feedback); // not owned; null: silent
    PayFeedback *feedback() const override { return _feedback; }
    // The card terminal; unset while none is configured (a card part then
    // cannot be charged while "geidea_option" is on).
    void setCardTerminal(CardPurchase purchase) { _checkout.setCardTerminal(std::move(purchase)); }
    void setNeighbours(PayNeighbours neighbours) { _checkout.setNeighbours(std::move(neighbours)); }
    // A pay dialog (or quick pay) is open: the cart refuses changes until it
    // closes or its sale is recorded.
    void setPaymentOpen(bool open);
    bool isPaymentOpen() const { return _paymentOpen; }

    // ---- Start-up data ----
    // Loads the start-up data from the back office: on success it becomes
    // this holder's and the process's start-up data, is cached, the store
    // logo is fetched and the local invoice number, switches and copy count
    // take the back office's values. On failure (GetInitFailed) nothing held
    // or cached changes and errorMessage() tells why. Completes after the
    // final state.
    QFuture<void> getInitData();
    // Loads the start-up data from the back office; the copy cached for the
    // signed-in user (when `same`) serves only while the back office cannot
    // be reached (offline, no reply, a failed reply), without an error.
    QFuture<void> loadInitData(bool same);
    // Sets the holder up for a sale. With loadInitData: the start-up data
    // (loadInitData; offline without a cache shows the network-error page
    // first), the slide pictures for
    // the customer display and the charities. Then the rows, amounts and
    // entries start afresh (the note, the "po" text and the charity stay)
    // and "Init" is emitted. Completes after "Init" and every load it
    // started has answered.
    QFuture<void> init(const QWidget *context = nullptr, bool loadInitData = true, bool same = true);
    // What init does once the start-up data is loaded, on the data held now
    // (a reload that has just loaded it): the slide pictures, the charities
    // (the stored list when `storedCharities` and there is one, else loaded
    // while online) and the rows afresh. Loads no start-up data. Completes
    // after "Init" and the charities' load.
    QFuture<void> applyStartupData(bool storedCharities);
    // Loads the donation targets (empty on failure); emits GotCharities.
    QFuture<void> getCharities();

    // ---- Payment rows ----
    void addPayment();
    void removePayment(qsizetype index);
    // The row's account stays when the method offers it, else becomes the
    // method's own; a row set away from the balance takes the points with it.
    void setPaymentMethod(const PaymentMethods &method, qsizetype index);
    void setPaymentAccounts(const PaymentAccounts &account, qsizetype index);
    // Rebuilds the rows for a method tile; any kind but the balance drops
    // the points typed (they are paid only by a balance row).
    void selectPaymentMethod(PaymentMethod kind);
    void getRemaining();
    // Quick pay: first true after a cash edit (card = total - cash), false
    // after a card edit (cash = total - card), none: only the change.
    void getQuickRemaining(std::optional<bool> first = std::nullopt);
    void setInvoiceType(const QString &choice); // "taxInvoice" or "simpleInvoice"
    void chooseOrderType(std::optional<OrderType> kind);
    // Set by the dialogs before the rows are built.
    void setQuickPay(bool quick, bool cashFirst = false);

    // ---- Invoice discount, coupon, loyalty, donation ----
    void setDiscountType(DiscountType type);
    // Recomputes the invoice discount from the discount fields.
    void changeDiscount();
    // Checks the coupon code with the back office and applies it.
    QFuture<void> applyCoupon();
    bool allowedCouponDiscount(const Coupon &coupon) const;
    // Applies the points typed; index: the payment row being edited.
    void loyaltyDiscount(std::optional<qsizetype> index = std::nullopt);
    void selectCharity(const std::optional<Charity> &charity);
    void changeDonationAmount(const QString &text);
    // Donates the whole change (true) or its fraction, then checks out.
    QFuture<void> donate(const QWidget *context, bool whole);

    // ---- Checkout ----
    // Records the sale of the cart. One run at a time: a call while one
    // runs only shows "paying". The card is charged first, then the sale
    // takes its numbers and is journaled before it is posted. Ends in
    // SaveInvoiceSuccess (posted: "invoiceSaved", or kept in the queue under
    // its number: "invoiceKeptWillUpload"; the dialog closed, the cart
    // cleared) or SaveInvoiceError (nothing recorded; cart and rows as they
    // were; a retry of the cart keeps its numbers and card approval).
    QFuture<void> finishPayment(const QWidget *context, bool printing = true);
    bool isSaving() const { return _checkout.isSaving(); }
    // "Not charged" on a card sale whose terminal answer never arrived: it
    // leaves the refused sales and its cart comes back to the till's empty
    // cart under the same numbers, to be charged again. The message key of
    // why not (a cart on the till, a failed write, no such sale), or none.
    std::optional<QString> takeBackUncharged(qint64 refusedId);
    // After a recorded sale: the balance spent leaves the cart's copy of the
    // customer's points (the sending step stored the deduction).
    void deductFromBalance() override;
    // While "SaleCompleted" is announced: the sale just recorded, for its
    // printing (which it waits on); null otherwise.
    const CompletedSale *completedSale() const { return _checkout.completedSale(); }
    // What a receipt reads of the till besides the sale, taken now: the
    // start-up data, the cart's customers and customer, the first pay row's
    // method, the order type, the signed-in user and the stored logo.
    ReceiptData receiptData() const override;
    // Pays on an earlier credit invoice from the first row, with the
    // discount in money as the dialog shows it.
    QFuture<void> payCredit(const QWidget *context, const CreditInvoice &invoice);
    // Sets the rows up for a payment on an earlier invoice (after init
    // without loading): the amount due is what is left on it, in the first
    // amount field; discounts are typed as amounts. The cart is not touched.
    void prepareCreditPayment(const CreditInvoice &invoice);
    // The credit dialog's discount in money (the amount field, index 1): the
    // due becomes what is left less the discount, and the first amount the
    // new due (method and account stay as chosen). A discount that is not a
    // number, negative or above what is left changes nothing.
    void changeCreditDiscount();
    Money creditLeft() const { return _credit.left(); }
    bool isPayingCredit() const { return _credit.isPaying(); }

    // ---- Entry texts the dialogs bind to ----
    void setAmountText(qsizetype index, const QString &text);
    void setDiscountText(qsizetype index, const QString &text); // 0 rate, 1 amount
    void setPointsText(const QString &text);
    void setCouponText(const QString &text);
    void setNotesText(const QString &text) { _notes = text; }
    void setPoText(const QString &text) { _po = text; }
    void setApprovalCode(const QString &text) { _approvalCode = text; }
    // The quick-pay form's check: the message key, or none when valid.
    std::optional<QString> approvalCodeError() const;

    // ---- Read access ----
    const std::optional<Init> &initData() const { return _init; }
    const QString &errorMessage() const { return _startup.errorMessage(); }
    const QList<PaymentMethods> &paymentMethods() const { return _rows.paymentMethods; }
    const QList<PaymentAccounts> &paymentAccounts() const { return _rows.paymentAccounts; }
    const QList<QString> &amountTexts() const { return _rows.amounts; }
    const QList<Payments> &payments() const { return _rows.payments; }
    PaymentMethod paymentMethod() const { return _rows.paymentMethod; }
    Money totalAfterDiscount() const { return _rows.totalAfterDiscount; }
    Money remaining() const { return _rows.remaining; }
    bool isQuickPay() const { return _rows.isQuickPay; }
    bool cashFirst() const { return _rows.cashFirst; }
    const QString &discountText(qsizetype index) const { return _rows.adj.discountTexts[index]; }
    Money invoiceDiscount() const { return _rows.adj.invoiceDiscount; }
    DiscountType discountType() const { return _rows.adj.discountType; }
    OrderType orderType() const { return _orderType; }
    Money loyaltyValue() const { return _rows.adj.loyaltyValue; }
    const QString &pointsText() const { return _rows.adj.points; }
    const QString &couponText() const { return _coupon; }
    const QString &notesText() const { return _notes; }
    const QString &poText() const { return _po; }
    // "true" for a tax invoice, "false" for a simplified one.
    const QString &invoiceType() const { return _invoiceType; }
    const QString &approvalCode() const { return _approvalCode; }
    const QString &donationText() const { return _donation; }
    const std::optional<QList<Charity>> &charities() const { return _startup.charities(); }
    const std::optional<Charity> &charity() const { return _charity; }
    // The last sale recorded (posted or queued); null before the first.
    const Invoice *lastSale() const { return _checkout.lastSale(); }
    // The customer's balance in money (points x point value; 0 without a point value).
    Money balanceWorth() const;
    // The points that cover the amount due, at most the customer's points.
    double requiredPoints() const;
    // The accounts a payment by this method may be booked to, the first
    // being the one chosen for it: by the accounts' kind (a "cash" account
    // takes cash) wherever they stand in the list; without kinds the last
    // account takes cash and the others the rest.
    QList<PaymentAccounts> accountsFor(const PaymentMethods &method) const;
    PaymentAccounts accountFor(const PaymentMethods &method) const;
    // Whether the start-up data offers a method with that id.
    std::optional<PaymentMethods> offeredMethod(qint64 id) const;
    // The lines as checkout prices them (the invoice discount spread, or the
    // cart's own discounts).
    QList<LinePricing> pricedLines() const;

    // The points the sale's balance lines pay (posted as "use_point" and
    // taken off the customer): the points typed when they are worth those
    // lines, else what the lines are worth in points; 0 without such lines.
    double pointsPaid() const;
    // The pay state a checkout run reads, taken now (amounts as money).
    PaySnapshot snapshot() const override;
    // The methods and accounts the start-up data offers (none without it).
    QList<PaymentMethods> offeredMethods() const;
    QList<PaymentAccounts> offeredAccounts() const;
    // The offered method with that id, else the second offered (the first without one).
    PaymentMethods methodOrSecond(qint64 id) const;

private:
    // PayHost
    void announce(const QString &state) override { emitState(state); }
    void announceError(const QString &error) override { addError(error); }
    void takeStartupData(std::optional<Init> init) override;
    void prepareCheckout() override;
    void refreshTotal() override;
    // CheckoutHost
    QObject *lifetime() override { return this; }
    void takePayments(const QList<Payments> &lines) override { _rows.payments = lines; }
    void releaseCart() override;

    const Customer *selectedCustomer() const;
    bool hasBalanceRow() const;
    // Points leave with the last balance row.
    void dropPointsWithoutBalanceRow();
    void setTotalFromLines();
    void resetAmounts(Money first);

    Session &_session;
    InvoiceCubit *_cart = nullptr;
    PayFeedback *_feedback = nullptr;

    std::optional<Init> _init;
    PayRows _rows;
    QString _invoiceType = QStringLiteral("false");
    QString _po;
    OrderType _orderType = OrderType::pickUpOrder;
    QString _coupon;
    QString _notes;
    QString _approvalCode;
    std::optional<Charity> _charity;
    QString _donation;

    bool _paymentOpen = false;
    QMetaObject::Connection _cartCleared;

    PayStartup _startup{*this, *this, _session};
    PayCheckout _checkout{*this, *this, _session};
    CreditInvoicePayment _credit{*this, *this, _rows, _session};
};
