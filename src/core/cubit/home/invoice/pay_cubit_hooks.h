#pragma once

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/pricing/money.h"

class QWidget;
struct Invoice;

// The card terminal's answer to one purchase. `approved` is the terminal
// layer's reading of the response code; `responseText` is what the cashier
// is shown for it ("Approved", "Do not honor", ...). The approval code and
// the references go into the sale record and are never logged.
struct CardTerminalReply
{
    QString responseCode;       // "rspCode"
    QString authCode;           // "authCode"
    QString terminalId;         // "terminalId"
    QString retrievalReference; // "trxRrn"
    QString responseText;
    bool approved = false;
    // Not approved, and the terminal may have charged all the same (the
    // command reached it and no answer could be read).
    bool answerUnknown = false;
    // With an unknown answer: the terminal's answer should it come after all
    // (finished without a result when none comes).
    std::shared_ptr<QFuture<CardTerminalReply>> lateAnswer;
};

// Charges the card part of a sale (the amount in riyals). The future fails
// when the exchange failed before the terminal could charge (no terminal,
// nothing listening); a time-out or a garbled answer is a reply whose answer
// is unknown. The terminal's side tells the cashier its answer or failure
// itself.
using CardPurchase = std::function<QFuture<CardTerminalReply>(Money amount)>;

// Sounds, notices and dialogs of paying. The app shell gives the real ones;
// the default does nothing (a holder without screens, as in tests).
class PayFeedback
{
public:
    virtual ~PayFeedback() = default;
    virtual void sound(const QString &asset) { Q_UNUSED(asset) }
    // A short notice: a locale key, or a text shown as it is.
    virtual void toast(const QString &message) { Q_UNUSED(message) }
    // The error dialog over the context's window (a locale key or a text).
    virtual void errorDialog(const QWidget *context, const QString &error)
    {
        Q_UNUSED(context)
        Q_UNUSED(error)
    }
    // The error dialog for what must not be tried again here (a card that
    // may have been charged): its button says "ok", never "tryAgain".
    virtual void noticeDialog(const QWidget *context, const QString &error) { errorDialog(context, error); }
    // The error dialog whose "tryAgain" runs `retry` (the start-up data that
    // could not be loaded); without screens it says nothing either.
    virtual void retryDialog(const QWidget *context, const QString &error, std::function<void()> retry)
    {
        Q_UNUSED(retry)
        errorDialog(context, error);
    }
    // The network-error page (start-up data wanted while offline).
    virtual void showNetworkError(const QWidget *context) { Q_UNUSED(context) }
    // Closes the pay dialog that holds the context, if any.
    virtual void closePayDialog(const QWidget *context) { Q_UNUSED(context) }
    // Opens an https address with the system (the tax invoice's page).
    virtual void openUrl(const QString &url) { Q_UNUSED(url) }
};

// What checkout reads of and hands to its neighbours, at the moment of use.
struct PayNeighbours
{
    // The selected restaurant table and its current order; none without one.
    std::function<std::optional<qint64>()> tableId;
    std::function<std::optional<qint64>()> orderId;
    // Hands the finished sale to its table.
    std::function<QFuture<void>(const Invoice &sale)> updateTable;
};

// Asset names of paying's sounds.
namespace PaySounds {
inline const QString done = QStringLiteral("audio/checkout_done.mp3");
inline const QString failed = QStringLiteral("audio/add_to_cart_failed.mp3");
} // namespace PaySounds
