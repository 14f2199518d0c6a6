#pragma once

#include <QString>
#include <optional>

// Picks a record's name for a language.
class AppName
{
public:
    static inline const QString noNameEn = QStringLiteral("No Name Found");
    static inline const QString noNameAr = QStringLiteral("لا يوجد اسم");

    // In English the English name, else the Arabic one, else "No Name
    // Found"; otherwise (Arabic, or no language yet) the Arabic name, else
    // the English one, else "لا يوجد اسم". Only an absent name is missing: an
    // empty one is returned as it is.
    static QString translate(const std::optional<QString> &arabic, const std::optional<QString> &english,
                             const QString &language);
};
