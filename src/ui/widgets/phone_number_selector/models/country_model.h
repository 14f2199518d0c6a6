#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

// One country of the phone input. A field missing from its row stays a null
// QString. The identity is the two ISO codes and the dial code; the name and
// the flag path take no part in it.
struct Country
{
    QString name;
    QString alpha2Code;
    QString alpha3Code;
    QString dialCode;
    QString flagPath; // "assets/flags/<alpha-2 in lower case>.png"

    // Reads one table row ("en_short_name", "alpha_2_code", "alpha_3_code",
    // "dial_code"). Throws std::invalid_argument when "alpha_2_code" is
    // missing or a present value is not a text.
    static Country fromJson(const QJsonObject &row);

    static QString flagPathFor(const QString &alpha2Code);

    QString toString() const;

    friend bool operator==(const Country &a, const Country &b)
    {
        return a.alpha2Code == b.alpha2Code && a.alpha3Code == b.alpha3Code && a.dialCode == b.dialCode;
    }
    friend bool operator!=(const Country &a, const Country &b) { return !(a == b); }
};

size_t qHash(const Country &country, size_t seed = 0);
