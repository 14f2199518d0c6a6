#pragma once

#include <QHash>
#include <QString>
#include <memory>

class QObject;

// The texts of one locale, read from "assets/locales/<language code>.json"
// (one JSON object from message key to text). A key without an entry is
// shown as the key itself; there is no fallback to the other language.
class AppLocalizations
{
public:
    explicit AppLocalizations(const QString &languageCode);

    // Reads and decodes the locale file, replacing the texts. A file that is
    // missing or is not a JSON object leaves the texts empty (every key then
    // shows as itself) and returns false, so the window still opens.
    bool load();
    // The same from a given file.
    bool loadFile(const QString &path);

    QString translate(const QString &key) const;
    const QString &languageCode() const { return _languageCode; }
    int size() const { return int(_texts.size()); }

    // The texts of the application that holds the context. One localisation
    // scope exists per process (the main window or the customer display), so
    // this never returns null: before the first load it is an empty one.
    static AppLocalizations *of(const QObject *context = nullptr);
    static void setCurrent(std::shared_ptr<AppLocalizations> localizations);

    // Where the locale files are read from ("assets/locales/" + code + ".json").
    static QString assetPathFor(const QString &languageCode);

private:
    QString _languageCode;
    QHash<QString, QString> _texts;
};

// Creates and loads the texts of a locale for the application.
class AppLocalizationsDelegate
{
public:
    // True exactly for the language codes "en" and "ar".
    static bool isSupported(const QString &languageCode);
    static std::shared_ptr<AppLocalizations> load(const QString &languageCode);
};

// Translation for code without a widget at hand: the process's current
// texts, the same that every window of the process shows.
struct LocaleEx
{
    static QString tr(const QString &key);
};
