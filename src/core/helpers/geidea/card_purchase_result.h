#pragma once

#include <QFuture>
#include <QString>
#include <memory>

// What a card purchase came to. Only Approved means the card was charged;
// Unknown means the command may have reached the terminal and no answer
// could be read (a time-out, a dropped link, a garbled answer): the card may
// be charged, and only the terminal can tell.
// authCode, terminalId and retrievalReference are card references: they go
// into the sale record ("approve_code", "terminal_reference_number",
// "trans_no") and never into a log.
struct CardPurchaseResult
{
    enum class Outcome { Approved, Declined, Failed, Unknown };

    Outcome outcome = Outcome::Failed;
    QString responseCode;       // the terminal's three-digit code ("000"); empty when it failed
    QString responseText;       // that code's description ("Approved", "Not sufficient funds", "Payment Declined")
    QString authCode;           // authorisation code
    QString terminalId;         // the terminal's id
    QString retrievalReference; // retrieval reference number (trxRrn)
    QString errorKey;           // Failed and Unknown: locale key of what went wrong ("cardTerminalTimeout", ...)
    // Unknown after a time-out: the terminal's answer should it still come
    // (approved or declined); finished without a result when none comes.
    std::shared_ptr<QFuture<CardPurchaseResult>> lateAnswer;

    bool approved() const { return outcome == Outcome::Approved; }
    bool declined() const { return outcome == Outcome::Declined; }
    bool failed() const { return outcome == Outcome::Failed; }
    bool answerUnknown() const { return outcome == Outcome::Unknown; }
    // The text to show the cashier: the code's description, or the error key.
    QString message() const { return failed() || answerUnknown() ? errorKey : responseText; }

    static CardPurchaseResult failure(const QString &errorKey);
    static CardPurchaseResult unknown(const QString &errorKey);
};
