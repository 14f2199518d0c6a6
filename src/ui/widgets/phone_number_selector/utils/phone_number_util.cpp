/*
 * Puts the library's synchronous calls behind futures that are answered on a later turn of the
 * event loop. Arguments are captured by value because the caller's strings may be gone by then.
 * Only the validity check turns a library exception into an answer; the other calls pass it on
 * through the future.
 */
#include "ui/widgets/phone_number_selector/utils/phone_number_util.h"

#include "base/log.h"
#include "ui/widgets/phone_number_selector/utils/deferred_future.h"

QFuture<bool> PhoneNumberUtil::isValidNumber(const QString &phoneNumber, const QString &isoCode)
{
    return deferredFuture<bool>([phoneNumber, isoCode] {
        if (phoneNumber.size() < 2)
            return false;
        try {
            return PhoneNumberLibrary::isValidPhoneNumber(phoneNumber, isoCode);
        } catch (const std::exception &error) {
            // PhoneNumberField chains on this answer without a failure handler, so an exception
            // let through here would keep its next step from running.
            qCWarning(lcApp) << "phone number check failed:" << error.what();
            return false;
        }
    });
}

QFuture<std::optional<QString>> PhoneNumberUtil::normalizePhoneNumber(const QString &phoneNumber,
                                                                      const QString &isoCode)
{
    return deferredFuture<std::optional<QString>>(
        [phoneNumber, isoCode] { return PhoneNumberLibrary::normalizePhoneNumber(phoneNumber, isoCode); });
}

QFuture<std::optional<QString>> PhoneNumberUtil::formatAsYouType(const QString &phoneNumber, const QString &isoCode)
{
    return deferredFuture<std::optional<QString>>(
        [phoneNumber, isoCode] { return PhoneNumberLibrary::formatAsYouType(phoneNumber, isoCode); });
}

QFuture<RegionInfo> PhoneNumberUtil::getRegionInfo(const QString &phoneNumber, const QString &isoCode)
{
    return deferredFuture<RegionInfo>([phoneNumber, isoCode] {
        // An unreadable number is answered with an empty record, so callers must test its fields
        // and not wait for a failure.
        return PhoneNumberLibrary::getRegionInfo(phoneNumber, isoCode).value_or(RegionInfo{});
    });
}
