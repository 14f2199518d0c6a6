/*
 * Reads phone numbers through the library and reduces them to the part typed after the calling
 * code. Both asynchronous methods share regionNumberOf() and run it through deferredFuture(), so
 * an exception thrown inside reaches the caller through the future.
 */
#include "ui/widgets/phone_number_selector/utils/phone_number.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include "ui/widgets/phone_number_selector/utils/deferred_future.h"
#include "ui/widgets/phone_number_selector/utils/phone_number_error.h"
#include "core/helpers/phone_number_library.h"

namespace {

PhoneNumber regionNumberOf(const QString &phoneNumber, const QString &isoCode)
{
    // An unreadable number becomes an empty RegionInfo. The given ISO code then still serves for
    // normalising, but the returned isoCode stays absent, which is how getParsableNumber() notices
    // an unknown region.
    const RegionInfo info = PhoneNumberLibrary::getRegionInfo(phoneNumber, isoCode).value_or(RegionInfo{});
    const auto normalised = PhoneNumberLibrary::normalizePhoneNumber(phoneNumber, info.isoCode.value_or(isoCode));
    return PhoneNumber(info.isoCode, normalised, info.prefix);
}

} // namespace

// bounded() excludes its limit, so the token runs from 1000 to 99998. Copying a record keeps its
// token, while building one anew from the same content draws another;
// PhoneNumberField::setOptions() compares tokens to notice a new initial number.
PhoneNumber::PhoneNumber(std::optional<QString> isoCode, std::optional<QString> phoneNumber,
                         std::optional<QString> dialCode)
    : phoneNumber(std::move(phoneNumber)), dialCode(std::move(dialCode)), isoCode(std::move(isoCode)),
      hash(1000 + static_cast<int>(QRandomGenerator::global()->bounded(98999)))
{
}

QString PhoneNumber::toString() const
{
    return phoneNumber.value_or(QString());
}

QFuture<PhoneNumber> PhoneNumber::getRegionInfoFromPhoneNumber(const QString &phoneNumber, const QString &isoCode)
{
    return deferredFuture<PhoneNumber>([phoneNumber, isoCode] { return regionNumberOf(phoneNumber, isoCode); });
}

QFuture<QString> PhoneNumber::getParsableNumber(const PhoneNumber &number)
{
    // The record is captured by value, since the work runs after this call has returned.
    return deferredFuture<QString>([number] {
        // No ISO code is an ordinary empty answer; the other gaps below are failures.
        if (!number.isoCode)
            return QString();
        if (!number.phoneNumber)
            throw PhoneNumberError(QStringLiteral("no number to format"));
        // The region is read again from the number, and formatting uses that result, not the ISO
        // code stored in the record.
        const PhoneNumber region = regionNumberOf(*number.phoneNumber, *number.isoCode);
        if (!region.phoneNumber || !region.isoCode)
            throw PhoneNumberError(QStringLiteral("the number's region is unknown"));
        const auto formatted = PhoneNumberLibrary::formatAsYouType(*region.phoneNumber, *region.isoCode);
        if (!formatted)
            throw PhoneNumberError(QStringLiteral("the number cannot be formatted"));
        // For example, "+966 50 123 4567" with the code "966" becomes "50 123 4567".
        return stripCallingCode(*formatted, region.dialCode.value_or(QString()));
    });
}

QString PhoneNumber::stripCallingCode(const QString &formatted, const QString &callingCode)
{
    // The code is escaped: it comes from the library as digits, but a stray
    // "+" must not turn into a regular-expression operator.
    const QRegularExpression pattern(QStringLiteral("^(\\+?") + QRegularExpression::escape(callingCode)
                                     + QStringLiteral("\\s?)"));
    // Anchored at the start, so "050 966" with the code "966" stays whole. An empty code still
    // matches and takes off a leading "+" or space.
    const QRegularExpressionMatch match = pattern.match(formatted);
    return match.hasMatch() ? formatted.mid(match.capturedLength(0)) : formatted;
}
