#pragma once

#include <QString>
#include <optional>

// The interface language chosen on this machine ("language": "ar" or "en").
class LanguageRepository
{
public:
    // The stored code, or none when no language was ever chosen (the
    // platform's then applies). A stored value that is not a text throws
    // StorageError.
    std::optional<QString> getLang() const;
    // Returns whether the store took the code.
    bool saveLang(const QString &code) const;
};
