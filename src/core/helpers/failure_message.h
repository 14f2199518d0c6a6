#pragma once

#include <QString>
#include <exception>

// What the cashier is told about a failure, by its kind, in the screen's
// language; the technical text goes to the log only.
namespace FailureMessage {

enum class Kind {
    NoNetwork,     // the back office cannot be reached
    TimedOut,      // no answer in time
    ServerTrouble, // a 5xx status
    Refused,       // the back office said no (its own message when it gave one)
    Unreadable,    // a reply that cannot be read
    SessionEnded,  // a 401 after sign-in
    Storage,       // this machine could not keep the data
    Other,
};

struct Failure
{
    Kind kind = Kind::Other;
    QString serverMessage; // the back office's own words (Refused), else empty
    QString technical;     // for the log: no customer data, no bodies
};

Failure classify(const std::exception_ptr &error);
// The locale key of the kind, or the back office's own message for a refusal that has one.
QString shownText(const Failure &failure);
// Logs `what` failed with the technical text and gives what the screen shows.
QString of(const std::exception_ptr &error, const char *what);
// The locale key of a kind.
QString key(Kind kind);

} // namespace FailureMessage
