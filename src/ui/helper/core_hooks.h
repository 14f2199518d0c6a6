#pragma once

// Hands the screens to the code without screens (src/core), which reaches
// them only through what is installed here: the navigator's moves
// (AppNavigation) and the feedback of signing in and the shifts
// (Feedback::setScreens). The main window installs them at start-up; tests
// that show screens install them in their fixtures, and remove them after.
namespace CoreHooks {
void install();
void uninstall();
} // namespace CoreHooks
