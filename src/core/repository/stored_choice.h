#pragma once

#include <QString>
#include <optional>

class LocalStore;

// A choice made on this machine and kept in the local store as a text: the
// theme ("app_theme": "Dark Theme" or "Light Theme") and the interface
// language ("language": "ar" or "en").
class StoredChoice
{
public:
    static StoredChoice theme(LocalStore &store);
    static StoredChoice language(LocalStore &store);

    // The stored text; none when nothing was ever stored, or when the value
    // is of another kind (a store edited by hand), so the till opens with
    // its default.
    std::optional<QString> get() const;
    // Returns whether the store took the text.
    bool save(const QString &value) const;

private:
    StoredChoice(LocalStore &store, QString key) : _store(&store), _key(std::move(key)) {}

    LocalStore *_store;
    QString _key;
};
