#pragma once

#include <QString>
#include <optional>

// The theme chosen on this machine ("app_theme": "Dark Theme" or "Light Theme").
class ThemeRepository
{
public:
    // The stored name, or none when no theme was ever stored. A stored value
    // that is not a text throws StorageError.
    std::optional<QString> getTheme() const;
    // Returns whether the store took the name.
    bool saveTheme(const QString &name) const;
};
