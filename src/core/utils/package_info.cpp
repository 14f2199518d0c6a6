/*
 * Holds the program's shared name and version, the latter taken from the ZORVI_VERSION macro.
 */
#include "core/utils/package_info.h"

const PackageInfo packageInfo{QStringLiteral("Zorvi POS"), QStringLiteral(ZORVI_VERSION)};
