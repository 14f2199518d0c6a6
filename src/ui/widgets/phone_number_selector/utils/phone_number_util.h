#pragma once

#include <QFuture>
#include <QString>
#include <optional>

#include "core/helpers/phone_number_library.h"

// The phone-number questions the field asks, each answered on a later turn of
// the event loop.
class PhoneNumberUtil
{
public:
    // False for fewer than 2 characters (the library is not asked) and when
    // the library fails; never fails itself.
    static QFuture<bool> isValidNumber(const QString &phoneNumber, const QString &isoCode);
    // The normalised (E.164) number, or none.
    static QFuture<std::optional<QString>> normalizePhoneNumber(const QString &phoneNumber, const QString &isoCode);
    // The number as shown while typed, or none.
    static QFuture<std::optional<QString>> formatAsYouType(const QString &phoneNumber, const QString &isoCode);
    // Calling code, region and formatted form; all absent when the library
    // cannot read the number.
    static QFuture<RegionInfo> getRegionInfo(const QString &phoneNumber, const QString &isoCode);
};
