#pragma once

#include <QString>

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
} // namespace AppGlobals
