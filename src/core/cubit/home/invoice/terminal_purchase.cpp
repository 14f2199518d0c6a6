#include "core/cubit/home/invoice/terminal_purchase.h"

#include <stdexcept>

CardPurchase terminalPurchase(std::function<QFuture<CardPurchaseResult>(double amount)> purchase)
{
    return [purchase = std::move(purchase)](double amount) -> QFuture<CardTerminalReply> {
        return purchase(amount).then([](const CardPurchaseResult &result) {
            if (result.failed())
                throw std::runtime_error(result.message().toStdString());
            CardTerminalReply reply;
            reply.responseCode = result.responseCode;
            reply.authCode = result.authCode;
            reply.terminalId = result.terminalId;
            reply.retrievalReference = result.retrievalReference;
            reply.responseText = result.responseText;
            reply.approved = result.approved();
            reply.answerUnknown = result.answerUnknown();
            return reply;
        });
    };
}
