/*
 * Runs a card purchase as one exchange with the terminal and turns whatever happens into a single
 * result. purchase sends the command and starts the timer; the reply goes through judge to
 * complete, while errors and the time-out go through fail to complete, which empties _promise so
 * that a second ending finds nothing to finish. After a time-out _late takes over and the same
 * reply handler feeds it until the answer comes, the late timer fires, a new purchase starts or
 * the helper is destroyed. _exchange tells a current reply from one given up.
 */
#include "core/helpers/geidea/geidea_helper.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <cmath>

#include "core/helpers/geidea/card_terminal.h"
#include "core/model/invoice.h"
#include "core/pricing/money.h"
#include "core/repository/settings_repository.h"
#include "base/app_settings.h"
#include "base/log.h"

namespace {

// Verdicts compare a table entry's action with these exact texts: the first three approve, the
// last does not.
const QString approved = QStringLiteral("Approved");
const QString approve = QStringLiteral("Approve");
const QString accepted = QStringLiteral("Accepted");
const QString decline = QStringLiteral("Decline");

const QHash<QString, GeideaHelper::ResponseCode> &responseCodes()
{
    // Built on the first call and kept. Keys match as exact text, so "0" finds nothing although
    // "000" approves.
    static const QHash<QString, GeideaHelper::ResponseCode> table{
        {QStringLiteral("000"), {QStringLiteral("Approved"), approved}},
        {QStringLiteral("001"), {QStringLiteral("Honor with identification"), approved}},
        {QStringLiteral("003"), {QStringLiteral("Approved (VIP)"), approved}},
        {QStringLiteral("007"), {QStringLiteral("Approved, update ICC"), approved}},
        {QStringLiteral("087"), {QStringLiteral("Offline Approved (Chip only)"), approve}},
        {QStringLiteral("089"), {QStringLiteral("Unable to go On-line. Offline approved (Chip only)"), approve}},
        {QStringLiteral("400"), {QStringLiteral("Accepted"), accepted}},
        {QStringLiteral("100"), {QStringLiteral("Do not honor"), decline}},
        {QStringLiteral("101"), {QStringLiteral("Expired card"), decline}},
        {QStringLiteral("102"), {QStringLiteral("Suspected fraud"), decline}},
        {QStringLiteral("103"), {QStringLiteral("Card acceptor contact acquirer"), decline}},
        {QStringLiteral("104"), {QStringLiteral("Restricted card"), decline}},
        {QStringLiteral("105"), {QString::fromUtf8("Card acceptor call acquirer\u2019s security department"), decline}},
        {QStringLiteral("106"), {QStringLiteral("Allowable PIN tries exceeded"), decline}},
        {QStringLiteral("107"), {QStringLiteral("Refer to card issuer"), decline}},
        {QStringLiteral("108"), {QString::fromUtf8("Refer to card issuer\u2019s special conditions"), decline}},
        {QStringLiteral("109"), {QStringLiteral("Invalid merchant"), decline}},
        {QStringLiteral("110"), {QStringLiteral("Invalid amount"), decline}},
        {QStringLiteral("111"), {QStringLiteral("Invalid card number"), decline}},
        {QStringLiteral("112"), {QStringLiteral("PIN data required"), decline}},
        {QStringLiteral("114"), {QStringLiteral("No account of type requested"), decline}},
        {QStringLiteral("115"), {QStringLiteral("Requested function not supported"), decline}},
        {QStringLiteral("116"), {QStringLiteral("Not sufficient funds"), decline}},
        {QStringLiteral("117"), {QStringLiteral("Incorrect PIN"), decline}},
        {QStringLiteral("118"), {QStringLiteral("No card record"), decline}},
        {QStringLiteral("119"), {QStringLiteral("Transaction not permitted to cardholder"), decline}},
        {QStringLiteral("120"), {QStringLiteral("Transaction not permitted to terminal"), decline}},
        {QStringLiteral("121"), {QStringLiteral("Exceeds withdrawal amount limit"), decline}},
        {QStringLiteral("122"), {QStringLiteral("Security violation"), decline}},
        {QStringLiteral("123"), {QStringLiteral("Exceeds withdrawal frequency limit"), decline}},
        {QStringLiteral("125"), {QStringLiteral("Card not effective"), decline}},
        {QStringLiteral("126"), {QStringLiteral("Invalid PIN block"), decline}},
        {QStringLiteral("127"), {QStringLiteral("PIN length error"), decline}},
        {QStringLiteral("128"), {QStringLiteral("PIN key synch error"), decline}},
        {QStringLiteral("902"), {QStringLiteral("Invalid transaction"), decline}},
        {QStringLiteral("903"), {QStringLiteral("Re-enter transaction"), decline}},
        {QStringLiteral("904"), {QStringLiteral("Format error"), decline}},
        {QStringLiteral("906"), {QStringLiteral("Cutover in process"), decline}},
        {QStringLiteral("909"), {QStringLiteral("System malfunction"), decline}},
    };
    return table;
}

// A reply field: a list of byte values, one character each. Anything else
// (absent, not a list, a value that is not a whole number 0..255) is unreadable.
bool byteText(const QVariantMap &reply, const char *key, QString &out)
{
    const auto it = reply.constFind(QLatin1String(key));
    if (it == reply.constEnd() || it->typeId() != QMetaType::QVariantList)
        return false;
    // An empty list passes and gives an empty text; judge decides which fields may be empty.
    const QVariantList bytes = it->toList();
    QByteArray text;
    text.reserve(bytes.size());
    for (const QVariant &v : bytes) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Texts and booleans can convert to a number too, so their types are refused by name. The
        // floor test stops 48.5 and NaN, the range tests stop 256 and the infinities.
        if (!ok || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool || d != std::floor(d) || d < 0
            || d > 255)
            return false;
        text.append(char(int(d)));
    }
    // Written only once the whole list has passed. Latin-1 makes one character of each byte: 48,
    // 48, 48 becomes "000".
    out = QString::fromLatin1(text);
    return true;
}

} // namespace

GeideaHelper::GeideaHelper(QObject *parent)
    : GeideaHelper(CardTerminal::fromSettings(), AppSettings::current().cardTerminalTimeoutMs, parent)
{
}

// A time-out of zero or less is replaced by the default of a fresh AppSettings, not by the current
// settings.
GeideaHelper::GeideaHelper(std::shared_ptr<CardTerminal> terminal, int timeoutMs, QObject *parent)
    : QObject(parent), _terminal(std::move(terminal)), _timeoutMs(timeoutMs > 0 ? timeoutMs : AppSettings{}.cardTerminalTimeoutMs)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { fail(TerminalError::Kind::TimedOut); });
    _lateTimer.setSingleShot(true);
    connect(&_lateTimer, &QTimer::timeout, this, [this] {
        // The wait ends before the abort, so the aborted call's handler finds neither _promise nor
        // _late and does nothing.
        endLateWait();
        if (_terminal)
            _terminal->abort();
    });
}

GeideaHelper::~GeideaHelper()
{
    if (_promise) {
        // Whoever holds the future still gets a result, and an unknown one because the command may
        // be out. Going to complete directly instead of through fail shows no notice during
        // destruction.
        complete(CardPurchaseResult::unknown(TerminalError(TerminalError::Kind::Cancelled).messageKey()));
        if (_terminal)
            _terminal->abort();
    }
    if (_late) {
        endLateWait();
        if (_terminal)
            _terminal->abort();
    }
}

void GeideaHelper::endLateWait()
{
    _lateTimer.stop();
    // _late is emptied before finish(), so code that runs on the finish sees the wait as over.
    // Unless the reply handler has added a result, the future ends without one, which means no
    // answer came.
    if (auto late = std::move(_late)) {
        _late.reset();
        late->finish();
    }
}

QString GeideaHelper::commandFor(Money amount)
{
    const qint64 halalas = amount.inHalalas();
    if (halalas <= 0)
        return {};
    // Two decimals without the point: 0.5 -> "050", 100 -> "10000".
    QString digits = QString::number(halalas);
    // 5 halalas become "005", so the command reads "005;1;1!".
    if (digits.size() < 3)
        digits = digits.rightJustified(3, QLatin1Char('0'));
    return digits + QStringLiteral(";1;1!");
}

GeideaHelper::ResponseCode GeideaHelper::responseFor(const QString &code)
{
    const auto &table = responseCodes();
    const auto it = table.constFind(code);
    // An unlisted code must never approve, so the fallback carries the declining action.
    if (it == table.constEnd())
        return {QStringLiteral("Payment Declined"), decline};
    return *it;
}


// Besides showing the notice, this leaves the verdict in _declined, from which judge takes the
// outcome right after the call.
void GeideaHelper::getActionFromCode(const QString &code)
{
    const ResponseCode response = responseFor(code);
    // Only the known approving actions approve; everything else declines.
    _declined = !(response.action == approved || response.action == approve || response.action == accepted);
    if (_toast)
        _toast(response.description.isEmpty() ? QStringLiteral("Unknown") : response.description);
}

QFuture<CardPurchaseResult> GeideaHelper::purchase(Money amount)
{
    // The running purchase is left alone. The second caller gets Failed, not Unknown, because
    // nothing was sent for it.
    if (_promise) {
        const QString busy = TerminalError(TerminalError::Kind::Busy).messageKey();
        if (_toast)
            _toast(busy);
        return QtFuture::makeReadyFuture(CardPurchaseResult::failure(busy));
    }

    _promise = std::make_shared<QPromise<CardPurchaseResult>>();
    _promise->start();
    // Taken before the checks below, since fail ends in complete, which empties _promise.
    const QFuture<CardPurchaseResult> future = _promise->future();

    const QString command = commandFor(amount);
    if (command.isEmpty()) {
        fail(TerminalError::Kind::InvalidAmount);
        return future;
    }
    if (!_terminal) {
        fail(TerminalError::Kind::NotConfigured);
        return future;
    }

    if (_late) {
        // A new purchase gives up waiting for the last one's late answer.
        endLateWait();
        // The terminal takes one call at a time, so the old one has to go before invoke is called
        // again.
        if (_terminal)
            _terminal->abort();
    }
    _timer.start(_timeoutMs);
    // The handler keeps its own copy of the number. When the abandoned call finishes later, its
    // number is behind _exchange and its reply cannot settle this purchase.
    const quint64 exchange = ++_exchange;
    auto *watcher = new QFutureWatcher<QVariantMap>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, exchange] {
        watcher->deleteLater();
        if (exchange != _exchange)
            return; // an exchange given up for a newer one
        if (!_promise) {
            // Past the time-out: an answer still read goes to whoever waits
            // for it (the sale set aside); nothing else changes.
            if (!_late)
                return;
            try {
                // A late reply may be an approval as well as a decline. If the call failed,
                // result() throws here and the wait ends without a result.
                const CardPurchaseResult late = judge(watcher->result(), false);
                _late->addResult(late);
            } catch (...) {
                qCWarning(lcApp) << "card terminal: the answer after the time-out cannot be read";
            }
            endLateWait();
            return;
        }
        // result() rethrows the driver's failure, so a TerminalError keeps its own kind; any other
        // exception counts as an unreadable reply.
        try {
            complete(judge(watcher->result()));
        } catch (const TerminalError &error) {
            fail(error.kind());
        } catch (...) {
            fail(TerminalError::Kind::Unreadable);
        }
    });
    // The future is set only after the signal is connected, so a call that finishes at once is
    // still noticed.
    watcher->setFuture(_terminal->invoke(QStringLiteral("purchase"), {{QStringLiteral("command"), command}}));
    return future;
}

CardPurchaseResult GeideaHelper::judge(const QVariantMap &reply, bool tell)
{
    CardPurchaseResult result;
    // All four fields must be present and readable, but only the response code must also be
    // non-empty. Throwing here leaves _declined as it was.
    if (!byteText(reply, "rspCode", result.responseCode) || !byteText(reply, "authCode", result.authCode)
        || !byteText(reply, "terminalId", result.terminalId)
        || !byteText(reply, "trxRrn", result.retrievalReference) || result.responseCode.isEmpty())
        throw TerminalError(TerminalError::Kind::Unreadable);
    // A reference with control bytes (a drawer kick, NUL) or of no sane
    // length is never stored nor posted: the answer reads as unreadable.
    for (const QString *reference : {&result.authCode, &result.terminalId, &result.retrievalReference})
        if (!reference->isEmpty() && !Invoice::keepableCardReference(*reference))
            throw TerminalError(TerminalError::Kind::Unreadable);

    if (tell) {
        getActionFromCode(result.responseCode);
    } else {
        // A late answer is told by the sale it joins, not by a notice.
        const ResponseCode response = responseFor(result.responseCode);
        _declined = !(response.action == approved || response.action == approve || response.action == accepted);
    }
    result.responseText = responseFor(result.responseCode).description;
    // Both branches above have just set _declined for this reply, so it cannot be a leftover from
    // an earlier one.
    result.outcome = _declined ? CardPurchaseResult::Outcome::Declined : CardPurchaseResult::Outcome::Approved;
    return result;
}

void GeideaHelper::fail(TerminalError::Kind kind)
{
    // With no purchase open there is nothing to fail, so no log line, notice or late wait comes of
    // it.
    if (!_promise)
        return;
    const TerminalError error(kind);
    const QString key = error.messageKey();
    qCWarning(lcApp) << "card terminal: purchase failed:" << key << (error.answerUnknown() ? "(the card may be charged)" : "");
    CardPurchaseResult result = error.answerUnknown() ? CardPurchaseResult::unknown(key) : CardPurchaseResult::failure(key);
    if (kind == TerminalError::Kind::TimedOut && _terminal) {
        // The command is out and the link still open: an answer may yet come.
        _late = std::make_shared<QPromise<CardPurchaseResult>>();
        // Has to happen before complete, because the result handed out there carries the future of
        // this wait.
        _late->start();
        result.lateAnswer = std::make_shared<QFuture<CardPurchaseResult>>(_late->future());
        // The window is ten times the time-out: 60000 ms gives 600000 ms.
        _lateTimer.start(lateAnswerWindowMs());
    }
    complete(result);
    if (_toast)
        _toast(key);
}

void GeideaHelper::complete(const CardPurchaseResult &result)
{
    // Taken out of the member first, because continuations can run inside finish() and may call
    // purchase again; they must not be told the terminal is busy.
    auto promise = std::move(_promise);
    _promise.reset();
    _timer.stop();
    if (!promise)
        return;
    // Failures were already logged by fail; the card references stay out of the log.
    if (result.approved() || result.declined())
        qCDebug(lcApp) << "card terminal: purchase" << (result.approved() ? "approved" : "declined");
    promise->addResult(result);
    promise->finish();
}

QFuture<CardPurchaseResult> GeideaHelper::purchaseOnce(Money amount, FeedbackSinks::NoticeSink toast)
{
    // Owned by the application: one still waiting for a late answer when the
    // program ends goes with it.
    auto *helper = new GeideaHelper(QCoreApplication::instance());
    helper->setNoticeSink(std::move(toast));
    const QFuture<CardPurchaseResult> future = helper->purchase(amount);
    auto *watcher = new QFutureWatcher<CardPurchaseResult>(helper);
    connect(watcher, &QFutureWatcherBase::finished, helper, [helper, watcher] {
        // A future that finished without a result reads as a default one, which has no late
        // answer, so the helper is still dropped.
        const CardPurchaseResult result = watcher->future().resultCount() > 0 ? watcher->result() : CardPurchaseResult{};
        if (!result.lateAnswer) {
            helper->deleteLater();
            return;
        }
        auto *late = new QFutureWatcher<CardPurchaseResult>(helper);
        // Fires with or without a late result, so the helper goes in either case. deleteLater
        // waits for the event loop, so the helper is not destroyed inside one of its own calls.
        connect(late, &QFutureWatcherBase::finished, helper, &QObject::deleteLater);
        late->setFuture(*result.lateAnswer);
    });
    // Also works when purchase has already completed, as for a zero amount: the watcher still
    // reports the finish through the event loop.
    watcher->setFuture(future);
    return future;
}
