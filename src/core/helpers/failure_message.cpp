/*
 * Sorts a caught exception into a small set of failure kinds and turns the kind into what the
 * cashier reads. classify rethrows the exception to learn its type, and the helpers above it map
 * call failures, transport failures and HTTP statuses to kinds. shownText then picks a locale key
 * or the server's own words, and of chains the two, logging the technical text in between. No
 * state is kept between calls.
 */
#include "core/helpers/failure_message.h"

#include "core/model/json_reader.h"
#include "core/network/api_exception.h"
#include "core/repository/local_store.h"
#include "core/repository/init_data_repository.h"
#include "core/repository/refused_reply_error.h"
#include "base/log.h"

namespace FailureMessage {

namespace {

Kind ofStatus(int status)
{
    // Tested before the general case, which takes every other status below 500: 403 and 404 both
    // become Refused.
    if (status == 401)
        return Kind::SessionEnded;
    if (status >= 500)
        return Kind::ServerTrouble;
    return Kind::Refused;
}

Kind ofCall(CallFailure failure, int status)
{
    switch (failure) {
    case CallFailure::Connection: return Kind::NoNetwork;
    case CallFailure::ConnectTimeout:
    case CallFailure::ReceiveTimeout: return Kind::TimedOut;
    case CallFailure::BadCertificate: return Kind::NoNetwork;
    case CallFailure::BadResponse: return Kind::Unreadable;
    // The one case where the status counts; the other failures are told by their kind alone.
    case CallFailure::Status: return ofStatus(status);
    case CallFailure::Cancelled: return Kind::Other;
    }
    return Kind::Other;
}

Kind ofTransport(TransportException::Kind kind)
{
    switch (kind) {
    case TransportException::Kind::ConnectTimeout:
    case TransportException::Kind::ReceiveTimeout: return Kind::TimedOut;
    case TransportException::Kind::BadResponse: return Kind::Unreadable;
    case TransportException::Kind::Connection:
    case TransportException::Kind::BadCertificate: return Kind::NoNetwork;
    case TransportException::Kind::Cancelled: return Kind::Other;
    }
    return Kind::Other;
}

} // namespace

Failure classify(const std::exception_ptr &error)
{
    Failure out;
    try {
        // The pointer must hold an exception, since rethrowing a null one is undefined. Handlers
        // are tried in order, so std::exception has to stay below the specific types or it would
        // take those derived from it.
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        out.kind = ofCall(e.kind(), e.status());
        out.technical = e.toString();
    } catch (const TransportException &e) {
        out.kind = ofTransport(e.kind());
        out.technical = e.toString();
    } catch (const RefusedReplyError &e) {
        out.kind = ofStatus(e.status());
        out.technical = QStringLiteral("refused with HTTP %1").arg(e.status());
    } catch (const InitLoadError &e) {
        out.kind = ofStatus(e.status());
        // A message sent with a 401 or a 5xx is dropped, so the cashier gets the fixed text of
        // that kind instead.
        if (out.kind == Kind::Refused)
            out.serverMessage = e.serverMessage();
        out.technical = QStringLiteral("refused with HTTP %1").arg(e.status());
    } catch (const DataFormatError &e) {
        out.kind = Kind::Unreadable;
        out.technical = QString::fromUtf8(e.what());
    } catch (const StorageError &e) {
        out.kind = Kind::Storage;
        out.technical = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        out.technical = QString::fromUtf8(e.what());
    } catch (...) {
        out.technical = QStringLiteral("unknown failure");
    }
    return out;
}

QString key(Kind kind)
{
    switch (kind) {
    case Kind::NoNetwork: return QStringLiteral("failureNoNetwork");
    case Kind::TimedOut: return QStringLiteral("failureTimedOut");
    case Kind::ServerTrouble: return QStringLiteral("failureServer");
    case Kind::Refused: return QStringLiteral("failureRefused");
    case Kind::Unreadable: return QStringLiteral("failureUnreadable");
    case Kind::SessionEnded: return QStringLiteral("sessionEnded");
    case Kind::Storage: return QStringLiteral("failureStorage");
    case Kind::Other: break;
    }
    return QStringLiteral("thereWasAnError");
}

QString shownText(const Failure &failure)
{
    // A message of blanks only counts as none; a real one is returned untrimmed.
    if (failure.kind == Kind::Refused && !failure.serverMessage.trimmed().isEmpty())
        return failure.serverMessage;
    return key(failure.kind);
}

QString of(const std::exception_ptr &error, const char *what)
{
    const Failure failure = classify(error);
    // Only the technical text is logged, not the server's message.
    qCWarning(lcNetwork).noquote() << what << "failed:" << failure.technical;
    return shownText(failure);
}

} // namespace FailureMessage
