#pragma once

#include <QString>

#include "core/model/customer.h"

// The body that adds or changes a customer, as the add-customer form fills it.
struct CustomerDTO
{
    QString enName;
    QString arName;
    QString phone;
    QString countryCode = QStringLiteral("SA"); // two letters, in capitals
    QString taxNumber;
    QString arAddress;
    QString enAddress;
    QString email;

    Json toJson() const;
    // The customer this body describes (the tax number parsed, none when it is not a number).
    Customer toModel() const;
    // The body that adds the given customer again (a customer kept while offline).
    static CustomerDTO fromModel(const Customer &customer);
    static CustomerDTO fromJson(const Json &j);
};
