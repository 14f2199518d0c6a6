#pragma once

#include <QString>
#include <QStringList>

// What the ESC/POS output needs to know about a printer model. The profiles
// ship as "assets/escpos/capabilities.json" and are read once at start-up.
class CapabilityProfile
{
public:
    static constexpr int maxRasterRowsLimit = 65535; // rows a GS v 0 header can count

    QString key;
    QString name;
    QString vendor;
    QString description;
    // Rows sent in one raster command; taller images go out as several
    // commands stacked without a gap.
    int rasterMaxRows = maxRasterRowsLimit;

    // Reads the profiles file (the shipped asset when no path is given) and
    // replaces the loaded profiles. A file that cannot be read, or any entry
    // of the wrong kind, loads nothing: false, with the reason logged.
    static bool loadProfiles(const QString &path = {});
    // The profile of that key, reading the shipped file first when nothing is
    // loaded yet. Throws EscPosError when there is no such profile.
    static CapabilityProfile load(const QString &key = QStringLiteral("default"));
    static QStringList available();
};
