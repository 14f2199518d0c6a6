/*
 * Fills one AppSettings value in layers: the struct's defaults, then a JSON file, then environment
 * variables, each overriding the one before. The value lives in a function-local static that
 * current() hands out by reference and reload() overwrites in place, so references taken earlier
 * see the new values. load() calls assetPath() while that static is still being initialised; this
 * works because assetPath() reads no settings, and it must stay so.
 */
#include "base/app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include "base/json_value.h"

#include "base/log.h"

namespace {

AppSettings load()
{
    AppSettings s;
    // A variable that is set but empty still counts as set: the file name is then empty, the open
    // fails and the defaults stay.
    const QString file = qEnvironmentVariableIsSet("ZORVI_SETTINGS")
                             ? qEnvironmentVariable("ZORVI_SETTINGS")
                             : AppSettings::assetPath(QStringLiteral("assets/settings.json"));
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        // With exceptions turned off, malformed text gives a discarded value, which is no object,
        // so it ends in the same warning as a file holding, say, an array.
        const auto j = Json::parse(f.readAll().toStdString(), nullptr, false);
        if (j.is_object()) {
            // A missing key or a value of another type leaves the default alone. contains() must
            // come first, because [] on a const object requires the key to exist.
            auto text = [&](const char *key, QString &out) {
                if (j.contains(key) && j[key].is_string())
                    out = QString::fromStdString(j[key].get<std::string>());
            };
            // Only JSON integers count: 6001 is taken, 6001.0 and "6001" are ignored.
            auto number = [&](const char *key, int &out) {
                if (j.contains(key) && j[key].is_number_integer())
                    out = j[key].get<int>();
            };
            // A cap must be positive; 0 keeps the default and does not mean "no limit".
            auto bytes = [&](const char *key, qint64 &out) {
                if (j.contains(key) && j[key].is_number_integer() && j[key].get<qint64>() > 0)
                    out = j[key].get<qint64>();
            };
            text("api_server", s.apiServer);
            text("certificate", s.certificate);
            text("realtime_host", s.realtimeHost);
            number("realtime_port", s.realtimePort);
            text("realtime_key", s.realtimeKey);
            text("probe_host", s.probeHost);
            text("web_base", s.webBase);
            text("data_dir", s.dataDir);
            number("connect_timeout_ms", s.connectTimeoutMs);
            number("reply_timeout_ms", s.replyTimeoutMs);
            text("card_terminal", s.cardTerminal);
            number("card_terminal_timeout_ms", s.cardTerminalTimeoutMs);
            text("browser", s.browser);

            bytes("max_reply_bytes", s.maxReplyBytes);
            bytes("max_picture_bytes", s.maxPictureBytes);
            bytes("max_realtime_frame_bytes", s.maxRealtimeFrameBytes);
            if (j.contains("browser_warm_up") && j["browser_warm_up"].is_boolean())
                s.browserWarmUp = j["browser_warm_up"].get<bool>();
            if (j.contains("debug_log") && j["debug_log"].is_boolean())
                s.debugLog = j["debug_log"].get<bool>();
            // This list comes from the file alone; no environment variable is read for it.
            if (j.contains("social_links") && j["social_links"].is_array())
                for (const auto &v : j["social_links"])
                    if (v.is_string())
                        s.socialLinks << QString::fromStdString(v.get<std::string>());
        } else {
            qCWarning(lcApp) << "settings file is not a JSON object, using defaults:" << file;
        }
    }
    // Set but empty overrides as well: an empty ZORVI_CERTIFICATE clears the file's entry, and
    // certificatePath() then returns an empty string.
    auto env = [](const char *name, QString &out) {
        if (qEnvironmentVariableIsSet(name))
            out = qEnvironmentVariable(name);
    };
    // Text that is no integer, such as "10s", leaves ok false and the earlier value in force.
    auto envInt = [](const char *name, int &out) {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue(name, &ok);
        if (ok)
            out = v;
    };
    env("ZORVI_API_SERVER", s.apiServer);
    env("ZORVI_CERTIFICATE", s.certificate);
    env("ZORVI_REALTIME_HOST", s.realtimeHost);
    envInt("ZORVI_REALTIME_PORT", s.realtimePort);
    env("ZORVI_REALTIME_KEY", s.realtimeKey);
    env("ZORVI_PROBE_HOST", s.probeHost);
    env("ZORVI_WEB_BASE", s.webBase);
    env("ZORVI_DATA_DIR", s.dataDir);
    envInt("ZORVI_CONNECT_TIMEOUT_MS", s.connectTimeoutMs);
    envInt("ZORVI_REPLY_TIMEOUT_MS", s.replyTimeoutMs);
    env("ZORVI_CARD_TERMINAL", s.cardTerminal);
    envInt("ZORVI_CARD_TERMINAL_TIMEOUT_MS", s.cardTerminalTimeoutMs);
    env("ZORVI_BROWSER", s.browser);

    // Parsed as 64-bit, since qEnvironmentVariableIntValue gives only an int. An unset variable
    // reads as empty text, which fails to parse and changes nothing.
    auto envBytes = [](const char *name, qint64 &out) {
        bool ok = false;
        const qint64 v = qEnvironmentVariable(name).toLongLong(&ok);
        if (ok && v > 0)
            out = v;
    };
    envBytes("ZORVI_MAX_REPLY_BYTES", s.maxReplyBytes);
    envBytes("ZORVI_MAX_PICTURE_BYTES", s.maxPictureBytes);
    envBytes("ZORVI_MAX_REALTIME_FRAME_BYTES", s.maxRealtimeFrameBytes);
    // Only a non-zero integer turns the flag on; a word such as "true" does not parse, reads as 0
    // and turns it off.
    if (qEnvironmentVariableIsSet("ZORVI_BROWSER_WARM_UP"))
        s.browserWarmUp = qEnvironmentVariableIntValue("ZORVI_BROWSER_WARM_UP") != 0;
    if (qEnvironmentVariableIsSet("ZORVI_DEBUG_LOG"))
        s.debugLog = qEnvironmentVariableIntValue("ZORVI_DEBUG_LOG") != 0;
    while (s.apiServer.endsWith(QLatin1Char('/')))
        s.apiServer.chop(1);
    return s;
}

AppSettings &storage()
{
    static AppSettings s = load();
    return s;
}

} // namespace

// The checkout's assets folder, written at configure time (a generated unit of its own).
const char *zorviSourceAssets();

AppSettings &AppSettings::current() { return storage(); }

void AppSettings::reload() { storage() = load(); }

QString AppSettings::assetPath(const QString &relative)
{
    // Absolute paths come back as they are, without a check that the file exists.
    if (QFileInfo(relative).isAbsolute())
        return relative;
    QString rel = relative;
    // 7 is the length of "assets/", so "assets/settings.json" and "settings.json" lead to the same
    // file.
    if (rel.startsWith(QLatin1String("assets/")))
        rel = rel.mid(7);
    // applicationDirPath() needs the application object; before that exists, only the source tree
    // is used.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/") + rel;
        if (QFileInfo::exists(beside))
            return beside;
    }
    return QString::fromUtf8(zorviSourceAssets()) + QLatin1Char('/') + rel;
}

QString AppSettings::certificatePath() const
{
    // Blank text means that no certificate is named, and the caller gets an empty path.
    return certificate.trimmed().isEmpty() ? QString() : assetPath(certificate);
}

QString AppSettings::dataPath() const
{
    QString dir = dataDir;
    // Noted before dir is filled in, because afterwards the platform's folder looks like any
    // other.
    const bool own = dir.isEmpty(); // the platform's folder for this program alone
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/zorvi-pos");
    // The folder holds the session, customers and queued sales: only the
    // cashier's account may enter it. A folder the operator named is
    // tightened only when we create it.
    const bool created = !QFileInfo::exists(dir) && QDir().mkpath(dir);
    // The program's own folder is tightened on each call, even if it already existed with wider
    // permissions.
    if (created || own)
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}
