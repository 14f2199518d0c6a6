#pragma once

#include <QString>

// The address fields take IPv4 text as it is typed: up to four groups of up
// to three digits separated by dots. Deleting is always accepted.
bool acceptIpv4Edit(const QString &previous, const QString &next);
