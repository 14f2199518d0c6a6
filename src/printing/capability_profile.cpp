/*
 * Keeps the printer profiles from a JSON file in one process-wide table and hands out copies by
 * key. The table is filled by loadProfiles, or by the first load() that finds it absent. Parsing
 * checks the whole file before the table is replaced, so a bad file leaves the earlier profiles in
 * force. One mutex covers every access to the table.
 */
#include "printing/capability_profile.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <optional>

#include "printing/esc_pos_error.h"
#include "base/app_settings.h"
#include "base/json_value.h"
#include "base/log.h"

namespace {

QMutex registryMutex;
// Unset until a file has been parsed successfully, so a failed first read is tried again by the
// next load().
std::optional<QHash<QString, CapabilityProfile>> registry;

// An absent field gives an empty text; a field of another type throws, with the profile named in
// the message.
QString text(const Json &entry, const char *field, const std::string &where)
{
    if (!entry.contains(field))
        return {};
    if (!entry[field].is_string())
        throw EscPosError(where + ": \"" + field + "\" is not a text");
    return QString::fromStdString(entry[field].get<std::string>());
}

QHash<QString, CapabilityProfile> parse(const QByteArray &data)
{
    // The last argument turns parser exceptions off; malformed JSON comes back as a discarded
    // value and is refused below.
    const auto root = Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("profiles") || !root["profiles"].is_object())
        throw EscPosError("the capability profiles are not a JSON object with \"profiles\"");
    QHash<QString, CapabilityProfile> profiles;
    for (const auto &[key, entry] : root["profiles"].items()) {
        const std::string where = "capability profile \"" + key + '"';
        if (!entry.is_object())
            throw EscPosError(where + " is not an object");
        CapabilityProfile profile;
        profile.key = QString::fromStdString(key);
        profile.name = text(entry, "name", where);
        profile.vendor = text(entry, "vendor", where);
        profile.description = text(entry, "description", where);
        if (entry.contains("rasterMaxRows")) {
            const auto &rows = entry["rasterMaxRows"];
            // The range is checked as long long, before narrowing: 4294967297 is refused here,
            // while a 32-bit int could turn it into 1. Without the field the profile keeps its
            // default of 65535.
            if (!rows.is_number_integer() || rows.get<long long>() < 1
                || rows.get<long long>() > CapabilityProfile::maxRasterRowsLimit)
                throw EscPosError(where + ": \"rasterMaxRows\" is not a whole number from 1 to 65535");
            profile.rasterMaxRows = rows.get<int>();
        }
        profiles.insert(profile.key, profile);
    }
    return profiles;
}

// The caller must hold registryMutex. The mutex is not recursive, so load() calls this and not
// loadProfiles, which would lock it a second time.
bool loadLocked(const QString &path)
{
    const QString file = path.isEmpty() ? AppSettings::assetPath(QStringLiteral("assets/escpos/capabilities.json")) : path;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrinting).noquote() << "the capability profiles cannot be read from" << file << ':' << f.errorString();
        return false;
    }
    try {
        registry = parse(f.readAll());
    } catch (const EscPosError &e) {
        qCWarning(lcPrinting).noquote() << "the capability profiles in" << file << "are unusable:" << e.what();
        return false;
    }
    return true;
}

} // namespace

bool CapabilityProfile::loadProfiles(const QString &path)
{
    QMutexLocker lock(&registryMutex);
    return loadLocked(path);
}

CapabilityProfile CapabilityProfile::load(const QString &key)
{
    QMutexLocker lock(&registryMutex);
    if (!registry)
        loadLocked({});
    if (!registry || !registry->contains(key))
        throw EscPosError("capability profile \"" + key.toStdString() + "\" not found");
    return registry->value(key);
}

QStringList CapabilityProfile::available()
{
    QMutexLocker lock(&registryMutex);
    // Reads no file: the list is empty until something has been loaded, and its order is
    // unspecified because it comes from a hash.
    return registry ? registry->keys() : QStringList();
}
