#pragma once

#include <QString>
#include <optional>

// What the library tells about a number. Absent values stay empty optionals.
struct RegionInfo
{
    std::optional<QString> prefix;          // country calling code, digits without "+"
    std::optional<QString> isoCode;         // the region's alpha-2 code
    std::optional<QString> formattedNumber; // the number as the library formats it

    QString toString() const;
};

// Direct, synchronous calls into the native phone-number library, each given
// the number as typed and the alpha-2 region code the number belongs to.
// Digits of other scripts (Arabic-Indic among them) are read like 0-9.
namespace PhoneNumberLibrary {
// True when the number is a valid number of that region.
bool isValidPhoneNumber(const QString &phoneNumber, const QString &isoCode);
// The number in E.164 form ("+966501234567"), or none when it cannot be read.
std::optional<QString> normalizePhoneNumber(const QString &phoneNumber, const QString &isoCode);
// The number as it is shown while typed ("050 123 4567", "+966 50 123 4567").
std::optional<QString> formatAsYouType(const QString &phoneNumber, const QString &isoCode);
// Calling code, region and international form; none when it cannot be read.
std::optional<RegionInfo> getRegionInfo(const QString &phoneNumber, const QString &isoCode);
// The number as the region dials it at home, digits only ("0501234567" for
// "+966 50 123 4567", "00966501234567" or "050-123-4567" in "SA";
// "33123456" in "QA"); none unless it is a valid number of that region.
std::optional<QString> nationalNumber(const QString &phoneNumber, const QString &isoCode);
} // namespace PhoneNumberLibrary
