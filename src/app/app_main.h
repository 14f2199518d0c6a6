#pragma once

#include "core/utils/package_info.h"

// Start-up of either role: the main window, or the customer display when the
// first argument is exactly "multi_window".
int appMain(int argc, char **argv);
