#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <memory>

#include "core/helpers/geidea/card_purchase_result.h"
#include "core/helpers/geidea/terminal_error.h"
#include "core/pricing/money.h"
#include "core/utils/feedback_sinks.h"

class CardTerminal;
template <typename T> class QPromise;

// Takes the card part of a sale through the card terminal: sends the
// "purchase" command for the amount, reads the reply's byte lists and judges
// the response code. Checkout makes one per card payment and drops it after.
//
// A purchase always completes, and completes once: approved only for a
// response code whose action approves; declined for every other code
// (unknown ones included); failed when the command cannot have charged (no
// terminal, nothing listening, a refused amount); answer unknown when it may
// have (no answer within the time-out, a dropped connection, an unreadable
// reply).
class GeideaHelper : public QObject
{
    Q_OBJECT
public:
    struct ResponseCode
    {
        QString description;
        QString action; // "Approved", "Approve", "Accepted" or "Decline"
    };

    // The terminal and the time-out of the settings.
    explicit GeideaHelper(QObject *parent = nullptr);
    GeideaHelper(std::shared_ptr<CardTerminal> terminal, int timeoutMs, QObject *parent = nullptr);
    ~GeideaHelper() override;

    // Shows the code's description, or a failure's locale key, to the cashier.
    void setNoticeSink(FeedbackSinks::NoticeSink toast) { _toast = std::move(toast); }

    // Charges the amount on the terminal. Never fails as a future:
    // every failure is a Failed or Unknown result with its errorKey.
    QFuture<CardPurchaseResult> purchase(Money amount);
    // Whether the last reply was declined (false until a reply is judged).
    bool declined() const { return _declined; }
    // Judges a response code: sets declined and shows its description.
    void getActionFromCode(const QString &code);

    // The command text for an amount: its halalas, at least three digits,
    // then ";1;1!" (12.50 -> "1250;1;1!").
    // Empty for an amount that is not above zero.
    static QString commandFor(Money amount);
    // The table entry of a code; a code the table lacks reads as
    // {"Payment Declined", "Decline"}.
    static ResponseCode responseFor(const QString &code);
    // One purchase on a helper of its own, made from the settings and
    // dropped when the purchase completes.
    // It lives until the late answer is in, when it waits for one.
    static QFuture<CardPurchaseResult> purchaseOnce(Money amount, FeedbackSinks::NoticeSink toast = {});
    // How long an answer after the time-out is still taken (then the link is let go).
    int lateAnswerWindowMs() const { return _timeoutMs * 10; }

private:
    // tell: the code's description is shown (not for a late answer).
    CardPurchaseResult judge(const QVariantMap &reply, bool tell = true);
    void complete(const CardPurchaseResult &result);
    void fail(TerminalError::Kind kind);

    std::shared_ptr<CardTerminal> _terminal;
    int _timeoutMs;
    FeedbackSinks::NoticeSink _toast;
    QTimer _timer;
    std::shared_ptr<QPromise<CardPurchaseResult>> _promise;
    // After a time-out: the answer the terminal may still give, for as long
    // as lateAnswerWindow() lasts.
    std::shared_ptr<QPromise<CardPurchaseResult>> _late;
    QTimer _lateTimer;
    void endLateWait();
    bool _declined = false;
    quint64 _exchange = 0; // the exchange in progress (its late answer included)
};
