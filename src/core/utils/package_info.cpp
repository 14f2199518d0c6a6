#include "core/utils/package_info.h"

PackageInfo packageInfo;
