/*
 * Takes a payment on an earlier credit invoice, using the same rows as the pay dialog. Preparing
 * sets the rows to a single amount, what is left on the invoice; a discount change replaces that
 * amount, and paying sends what the first row then holds. The invoice's rest stays in _left, apart
 * from the amount shown. _paying blocks a second request and is lowered before the closing state
 * is announced, whether the payment succeeded or failed.
 */
#include "core/cubit/home/invoice/credit_invoice_payment.h"
#include "core/cubit/home/invoice/pay_cubit.h"
#include "core/cubit/home/invoice/pay_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "core/dto/credit_payment_dto.h"
#include "core/model/credit_invoice.h"
#include "core/network/api_exception.h"
#include "core/network/my_connectivity.h"
#include "core/repository/invoice_repository.h"
#include "base/log.h"
#include "base/future_anchor.h"

void CreditInvoicePayment::prepareCreditPayment(const CreditInvoice &invoice)
{
    const auto &left = invoice.wantedAmount;
    // An invoice without a wanted amount, or with a negative one, leaves 0 to pay.
    _left = left ? std::max(Money(), Money::of(left->value())) : Money();
    _rows.adj.startCredit();
    _rows.paymentMethod = PaymentMethod::multipayment;
    _rows.totalAfterDiscount = _left;
    _rows.amounts = {_left.text()};
    // A method or account already in the rows is kept. Otherwise the first offered method and the
    // last offered account are taken, or default-made ones when nothing is offered.
    if (_rows.paymentMethods.isEmpty())
        _rows.paymentMethods = {_pay.offeredMethods().value(0)};
    if (_rows.paymentAccounts.isEmpty())
        _rows.paymentAccounts = {_pay.offeredAccounts().isEmpty() ? PaymentAccounts{} : _pay.offeredAccounts().last()};
    _host.announce(QStringLiteral("Init"));
}

void CreditInvoicePayment::changeCreditDiscount()
{
    // The due is worked out from _left, not from the amount shown, so an amount already discounted
    // is not the base of the next discount.
    const auto due = _rows.adj.creditDue(_left);
    if (!due)
        return;
    _rows.totalAfterDiscount = *due;
    // The method and account the cashier chose stay: what the dialog shows is what is sent.
    _rows.amounts = {_rows.totalAfterDiscount.text()};
    _host.announce(QStringLiteral("ChangeDiscount"));
}

QFuture<void> CreditInvoicePayment::payCredit(const QWidget *context, const CreditInvoice &invoice)
{
    if (_paying)
        return QtFuture::makeReadyFuture();
    const auto method = _rows.paymentMethods.value(0).id;
    const auto account = _rows.paymentAccounts.value(0).id;
    // The discount goes in money, as the dialog shows it.
    const CreditPaymentDTO payment = CreditPaymentDTO::of(invoice, method, account, _rows.amounts.value(0), _rows.adj.discountTexts[1],
                                                          _session.clock().now(), _session.shiftId());
    // Raised before the announcement, so a listener that asks isPaying() already gets true.
    _paying = true;
    _host.announce(QStringLiteral("PayCreditLoading"));
    // The dialog may be closed before the reply comes; the QPointer then reads as null instead of
    // dangling.
    QPointer<const QWidget> where(context);
    const auto fail = [this](const QString &message) {
        _host.sound(PaySounds::failed);
        _host.toast(message);
        _paying = false;
        _host.announce(QStringLiteral("PayCreditError"));
    };
    return InvoiceRepository(_session).payCredit(payment, invoice)
        .then(futureAnchor(), whileAlive(&_pay,
              [this, where, fail](const std::optional<ApiReply> &reply) {
                  if (!reply || reply->status != 200) {
                      const Json *body = reply ? &reply->body.get() : nullptr;
                      // The type is checked before the read because get<std::string>() throws on a
                      // value that is not text.
                      const bool hasMessage = body && body->is_object() && body->contains("message") && (*body)["message"].is_string();
                      fail(hasMessage ? QString::fromStdString((*body)["message"].get<std::string>())
                                      : QStringLiteral("There was an error"));
                      return;
                  }
                  _host.sound(PaySounds::done);
                  const Json &body = reply->body;
                  const bool hasMessage = body.is_object() && body.contains("message") && body["message"].is_string();
                  _host.toast(hasMessage ? QString::fromStdString(body["message"].get<std::string>()) : QStringLiteral("invoiceSaved"));
                  if (_host.feedback())
                      _host.feedback()->closePayDialog(where);
                  _paying = false;
                  _host.announce(QStringLiteral("PayCreditSuccess"));
              }))
        .onFailed(futureAnchor(), whileAlive(&_pay, [this, where, fail] {
            // Qt runs this handler while the exception is being handled, so current_exception() is
            // the failure itself. That may also be one thrown while the reply was handled above.
            const QString why = errorText(std::current_exception());
            // A lost connection gets a short message to try again; other failures are shown in
            // full in a dialog.
            if (!connectivity().isOnline() || why.contains(QStringLiteral("Connection TimeOut"))) {
                fail(QStringLiteral("login_try_again"));
                return;
            }
            _host.errorDialog(where, why);
            _paying = false;
            _host.announce(QStringLiteral("PayCreditError"));
        }));
}

