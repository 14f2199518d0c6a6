#pragma once

// Hands the screens to the code without screens (src/core), which reaches
// them only through what is installed here: the navigator's moves
// (AppNavigation) and the feedback of signing in and the shifts
// (Feedback::setScreens). The main window installs them at start-up; tests
// that show screens install them in their fixtures, and remove them after.
// A session the back office ends is ended on `session`, which stays
// installed until uninstall(session); the pictures trust its client's
// anchor (read when the client was started) until then.
class Session;

namespace CoreHooks {
void install(Session &session);
void uninstall(Session &session);
} // namespace CoreHooks
