#pragma once

#include <QString>
#include <optional>

#include "core/model/user_model.h"

// Process-wide values of the main window, written by the language, theme and
// sign-in state holders and read everywhere. None is set in the
// customer-display process.
namespace AppGlobals {
// "ar" or "en" once chosen; before that the platform locale's two letters.
inline QString currentLanguage;
// "Dark Theme" or "Light Theme".
inline QString currentThemeName;
// Whether the last sign-in belongs to the same store site as the one before.
inline bool sameSite = false;
// The signed-in session (restored at start, replaced at sign-in); sign-out
// leaves it until the next sign-in.
inline std::optional<UserModel> currentUser;
} // namespace AppGlobals
