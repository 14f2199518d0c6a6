/*
 * Adapts a card terminal's purchase call to the charge function checkout uses. The returned
 * function starts the purchase and maps its result: a failed one becomes an exception in the
 * future, any other a plain reply. A result may carry a second future for an answer that comes
 * late, which is mapped by the same conversion.
 */
#include "core/cubit/home/invoice/terminal_purchase.h"

#include <QPromise>
#include <memory>
#include <stdexcept>

namespace {

CardTerminalReply replyOf(const CardPurchaseResult &result);

// The late answer as checkout reads it; none read finishes it empty.
QFuture<CardTerminalReply> lateReplyOf(QFuture<CardPurchaseResult> late)
{
    // Shared because QPromise can't be copied and three handlers need it.
    auto promise = std::make_shared<QPromise<CardTerminalReply>>();
    promise->start();
    late.then([promise](QFuture<CardPurchaseResult> done) {
            // A purchase that ended in an exception also arrives here, with no result; calling
            // result() then would rethrow.
            if (done.resultCount() > 0)
                promise->addResult(replyOf(done.result()));
            promise->finish();
        })
        .onFailed([promise] { promise->finish(); })
        .onCanceled([promise] { promise->finish(); });
    return promise->future();
}

CardTerminalReply replyOf(const CardPurchaseResult &result)
{
    CardTerminalReply reply;
    reply.responseCode = result.responseCode;
    reply.authCode = result.authCode;
    reply.terminalId = result.terminalId;
    reply.retrievalReference = result.retrievalReference;
    reply.responseText = result.responseText;
    reply.approved = result.approved();
    reply.answerUnknown = result.answerUnknown();
    // Left null when no late answer is pending, so test the pointer before use.
    if (result.lateAnswer)
        reply.lateAnswer = std::make_shared<QFuture<CardTerminalReply>>(lateReplyOf(*result.lateAnswer));
    return reply;
}

} // namespace

CardPurchase terminalPurchase(std::function<QFuture<CardPurchaseResult>(Money amount)> purchase)
{
    return [purchase = std::move(purchase)](Money amount) -> QFuture<CardTerminalReply> {
        return purchase(amount).then([](const CardPurchaseResult &result) {
            // Checked before the conversion, since the reply has no field for a failure.
            if (result.failed())
                throw std::runtime_error(result.message().toStdString());
            return replyOf(result);
        });
    };
}
