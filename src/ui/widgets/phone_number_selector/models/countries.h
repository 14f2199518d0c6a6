#pragma once

#include <QJsonObject>
#include <QList>

// The fixed table of the 244 countries the phone input offers, in the order
// every country list keeps (English short names, alphabetical).
class Countries
{
public:
    // The rows as "num_code", "alpha_2_code", "alpha_3_code",
    // "en_short_name", "dial_code"; built on first use, kept for the process.
    static const QList<QJsonObject> &countryList();
};
