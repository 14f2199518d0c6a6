#pragma once

#include <QString>
#include <optional>

// A choice made on this machine and kept in the local store as a text: the
// theme ("app_theme": "Dark Theme" or "Light Theme") and the interface
// language ("language": "ar" or "en").
class StoredChoice
{
public:
    static StoredChoice theme();
    static StoredChoice language();

    // The stored text; none when nothing was ever stored, or when the value
    // is of another kind (a store edited by hand), so the till opens with
    // its default.
    std::optional<QString> get() const;
    // Returns whether the store took the text.
    bool save(const QString &value) const;

private:
    explicit StoredChoice(QString key) : _key(std::move(key)) {}

    QString _key;
};
