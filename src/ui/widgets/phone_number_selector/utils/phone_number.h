#pragma once

#include <QFuture>
#include <QString>
#include <optional>

// A phone number as the phone field reports it. Records have no equality by
// content: `hash` is a random identity token drawn when a record is made.
class PhoneNumber
{
public:
    explicit PhoneNumber(std::optional<QString> isoCode = std::nullopt,
                         std::optional<QString> phoneNumber = std::nullopt,
                         std::optional<QString> dialCode = std::nullopt);

    std::optional<QString> phoneNumber; // normalised, or the dial code and the typed digits
    std::optional<QString> dialCode;    // "+966" from the table, or "966" from the library
    std::optional<QString> isoCode;     // alpha-2 region code
    int hash;                           // in [1000, 1000 + 98999)

    // The number, or the empty text when there is none.
    QString toString() const;

    // The region, normalised number and calling code of a number.
    static QFuture<PhoneNumber> getRegionInfoFromPhoneNumber(const QString &phoneNumber, const QString &isoCode);
    // The national part of the number as the library formats it while typed;
    // the empty text without an ISO code. Fails with PhoneNumberError when the
    // number, its region or its formatted form is absent.
    static QFuture<QString> getParsableNumber(const PhoneNumber &number);

    // Removes a leading optional "+", the calling code and one optional
    // white-space character; any other start leaves the text whole.
    static QString stripCallingCode(const QString &formatted, const QString &callingCode);
};
