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
    _pay._creditLeft = left ? std::max(0.0, left->value()) : 0.0;
    _pay._adj.startCredit();
    _pay._paymentMethod = PaymentMethod::multipayment;
    _pay._totalAfterDiscount = _pay._creditLeft;
    _pay._amounts = {PaySupport::money2(_pay._creditLeft)};
    if (_pay._paymentMethods.isEmpty())
        _pay._paymentMethods = {_pay.offeredMethods().value(0)};
    if (_pay._paymentAccounts.isEmpty())
        _pay._paymentAccounts = {_pay.offeredAccounts().isEmpty() ? PaymentAccounts{} : _pay.offeredAccounts().last()};
    _pay.emitState(QStringLiteral("Init"));
}

void CreditInvoicePayment::changeCreditDiscount()
{
    const auto due = _pay._adj.creditDue(_pay._creditLeft);
    if (!due)
        return;
    _pay._totalAfterDiscount = *due;
    // The method and account the cashier chose stay: what the dialog shows is what is sent.
    _pay._amounts = {PaySupport::money2(_pay._totalAfterDiscount)};
    _pay.emitState(QStringLiteral("ChangeDiscount"));
}

QFuture<void> CreditInvoicePayment::payCredit(const QWidget *context, const CreditInvoice &invoice)
{
    if (_pay._paying)
        return QtFuture::makeReadyFuture();
    const auto method = _pay._paymentMethods.value(0).id;
    const auto account = _pay._paymentAccounts.value(0).id;
    // The discount goes in money, as the dialog shows it.
    const CreditPaymentDTO payment = CreditPaymentDTO::of(invoice, method, account, _pay._amounts.value(0), _pay._adj.discountTexts[1],
                                                          _pay._session.clock().now(), _pay._session.shiftId());
    _pay._paying = true;
    _pay.emitState(QStringLiteral("PayCreditLoading"));
    QPointer<const QWidget> where(context);
    const auto fail = [this](const QString &message) {
        _pay.sound(PaySounds::failed);
        _pay.toast(message);
        _pay._paying = false;
        _pay.emitState(QStringLiteral("PayCreditError"));
    };
    return InvoiceRepository::payCredit(payment, invoice)
        .then(futureAnchor(), whileAlive(&_pay,
              [this, where, fail](const std::optional<ApiReply> &reply) {
                  if (!reply || reply->status != 200) {
                      const Json *body = reply ? &reply->body.get() : nullptr;
                      const bool hasMessage = body && body->is_object() && body->contains("message") && (*body)["message"].is_string();
                      fail(hasMessage ? QString::fromStdString((*body)["message"].get<std::string>())
                                      : QStringLiteral("There was an error"));
                      return;
                  }
                  _pay.sound(PaySounds::done);
                  const Json &body = reply->body;
                  const bool hasMessage = body.is_object() && body.contains("message") && body["message"].is_string();
                  _pay.toast(hasMessage ? QString::fromStdString(body["message"].get<std::string>()) : QStringLiteral("invoiceSaved"));
                  if (_pay._feedback)
                      _pay._feedback->closePayDialog(where);
                  _pay._paying = false;
                  _pay.emitState(QStringLiteral("PayCreditSuccess"));
              }))
        .onFailed(futureAnchor(), whileAlive(&_pay, [this, where, fail] {
            const QString why = errorText(std::current_exception());
            if (!connectivity().isOnline() || why.contains(QStringLiteral("Connection TimeOut"))) {
                fail(QStringLiteral("login_try_again"));
                return;
            }
            _pay.errorDialog(where, why);
            _pay._paying = false;
            _pay.emitState(QStringLiteral("PayCreditError"));
        }));
}

