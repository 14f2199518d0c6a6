/*
 * Wraps libphonenumber: text goes in as UTF-8, and the region code is put in upper case, the form
 * the library knows. Apart from formatAsYouType, the calls go through parse(), whose failure
 * becomes an empty result or false. Reading a number does not make it valid, so the calls that
 * promise a valid number check it against the region as well. formatAsYouType and nationalNumber
 * rewrite the digits first; the others hand the text over as typed.
 */
#include "core/helpers/phone_number_library.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <QList>
#include <memory>

namespace lib = i18n::phonenumbers;

namespace {

// The library's shared instance, which it owns; callers must not delete it.
lib::PhoneNumberUtil *util()
{
    return lib::PhoneNumberUtil::GetInstance();
}

// The region only serves numbers written without a calling code: "+966501234567" is read as a
// Saudi number even with "QA".
std::optional<lib::PhoneNumber> parse(const QString &phoneNumber, const QString &isoCode)
{
    lib::PhoneNumber number;
    if (util()->Parse(phoneNumber.toStdString(), isoCode.toUpper().toStdString(), &number)
        != lib::PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    return number;
}

// Goes by whole code points, so a digit stored as a surrogate pair is seen as one character. ASCII
// letters and signs, "+" among them, stay as they are.
QString asciiDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const int digit = QChar::digitValue(c);
        if (digit >= 0 && digit <= 9)
            out += QLatin1Char(char('0' + digit));
        else if (c < 0x80)
            out += QChar(char16_t(c));
    }
    return out;
}

// Every decimal digit as its ASCII digit; the signs of a written number kept.
QString asciiDigitsAndSigns(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const int digit = QChar::digitValue(c);
        // Stricter than asciiDigits: letters and other signs go too, so "tel: 050" leaves " 050".
        if (digit >= 0 && digit <= 9)
            out += QLatin1Char(char('0' + digit));
        else if (c == U'+' || c == U' ' || c == U'-' || c == U'(' || c == U')' || c == U'.')
            out += QChar(char16_t(c));
    }
    return out;
}

QString optionalText(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

QString RegionInfo::toString() const
{
    return QStringLiteral("[RegionInfo prefix=") + optionalText(prefix) + QStringLiteral(", iso=")
           + optionalText(isoCode) + QStringLiteral(", formatted=") + optionalText(formattedNumber)
           + QStringLiteral("]");
}

// The number must belong to the given region, not just be valid somewhere: a Saudi number fails
// with "QA".
bool PhoneNumberLibrary::isValidPhoneNumber(const QString &phoneNumber, const QString &isoCode)
{
    const auto number = parse(phoneNumber, isoCode);
    return number && util()->IsValidNumberForRegion(*number, isoCode.toUpper().toStdString());
}

// Formats whatever could be read without checking validity, so a result does not prove that the
// number exists.
std::optional<QString> PhoneNumberLibrary::normalizePhoneNumber(const QString &phoneNumber, const QString &isoCode)
{
    const auto number = parse(phoneNumber, isoCode);
    if (!number)
        return std::nullopt;
    std::string e164;
    util()->Format(*number, lib::PhoneNumberUtil::E164, &e164);
    return QString::fromStdString(e164);
}

std::optional<QString> PhoneNumberLibrary::formatAsYouType(const QString &phoneNumber, const QString &isoCode)
{
    // The formatter remembers the digits it was given, so each call starts a new one, and the
    // caller owns it. Every InputDigit overwrites `shown` with the whole text so far, which leaves
    // the last one as the result. Empty input gives an empty text, not an absent one.
    std::unique_ptr<lib::AsYouTypeFormatter> formatter(
        util()->GetAsYouTypeFormatter(isoCode.toUpper().toStdString()));
    std::string shown;
    // The formatter asserts (and aborts the program) on some mixes of ASCII
    // and other digits, so it only ever sees ASCII: every decimal digit
    // (Arabic-Indic, Eastern Arabic-Indic, ...) becomes its ASCII digit, and
    // other characters outside ASCII are left out.
    for (const char32_t c : asciiDigits(phoneNumber).toUcs4())
        formatter->InputDigit(c, &shown);
    return QString::fromStdString(shown);
}

std::optional<RegionInfo> PhoneNumberLibrary::getRegionInfo(const QString &phoneNumber, const QString &isoCode)
{
    const auto number = parse(phoneNumber, isoCode);
    if (!number)
        return std::nullopt;
    std::string region;
    // The region comes from the number itself and can differ from `isoCode`, which only helped to
    // read it.
    util()->GetRegionCodeForNumber(*number, &region);
    std::string formatted;
    util()->Format(*number, lib::PhoneNumberUtil::INTERNATIONAL, &formatted);
    RegionInfo info;
    info.prefix = QString::number(number->country_code());
    info.isoCode = QString::fromStdString(region);
    info.formattedNumber = QString::fromStdString(formatted);
    return info;
}

std::optional<QString> PhoneNumberLibrary::nationalNumber(const QString &phoneNumber, const QString &isoCode)
{
    const auto number = parse(asciiDigitsAndSigns(phoneNumber), isoCode);
    if (!number || !util()->IsValidNumberForRegion(*number, isoCode.toUpper().toStdString()))
        return std::nullopt;
    std::string national;
    util()->Format(*number, lib::PhoneNumberUtil::NATIONAL, &national);
    QString digits;
    // The national form has the leading zero but also separators: "050 123 4567" becomes
    // "0501234567".
    for (const char c : national)
        if (c >= '0' && c <= '9')
            digits += QLatin1Char(c);
    return digits;
}
