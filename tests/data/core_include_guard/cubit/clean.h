#pragma once
// Names that merely look like the screens' folders are fine.
#include "core/utils/app_navigation.h"
#include "core/model/ui_state.h"
