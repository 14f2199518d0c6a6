#pragma once

#include <QString>
#include <QStringList>

// Installation settings: where the back office, the realtime server and the
// probe host are, which certificate the REST client trusts, where the local
// store lives. Read once from one JSON settings file (the shipped
// "assets/settings.json" unless ZORVI_SETTINGS names another) and then from
// environment variables, which win; the demo run and the tests use those.
struct AppSettings
{
    QString apiServer = QStringLiteral("https://127.0.0.1:8443"); // ZORVI_API_SERVER
    // The back office's trust anchor (PEM). None is built in: an installation
    // names its own; the demo and the tests pass the test authority's.
    QString certificate;                                          // ZORVI_CERTIFICATE
    QString realtimeHost = QStringLiteral("127.0.0.1");          // ZORVI_REALTIME_HOST
    int realtimePort = 6001;                                      // ZORVI_REALTIME_PORT
    QString realtimeKey = QStringLiteral("ZORVI_DEMO_KEY_01");   // ZORVI_REALTIME_KEY
    QString probeHost = QStringLiteral("localhost");             // ZORVI_PROBE_HOST
    QString webBase = QStringLiteral("https://127.0.0.1:8443");  // ZORVI_WEB_BASE
    QStringList socialLinks;                                      // facebook, x, instagram, snapchat, tiktok
    QString dataDir;                                              // ZORVI_DATA_DIR; empty: the platform's app-data folder
    int connectTimeoutMs = 10000;                                 // ZORVI_CONNECT_TIMEOUT_MS
    int replyTimeoutMs = 30000;                                   // ZORVI_REPLY_TIMEOUT_MS
    // The card terminal's local socket (a path or a server name); empty: no
    // terminal, card purchases fail with a clear message.
    QString cardTerminal;                                         // ZORVI_CARD_TERMINAL
    // How long a card purchase may wait for the terminal's answer (the
    // customer taps or inserts the card and types the PIN meanwhile).
    int cardTerminalTimeoutMs = 90000;                            // ZORVI_CARD_TERMINAL_TIMEOUT_MS
    // The headless browser HTML printouts are rendered with (an executable
    // file, started directly with an argument list, never through a shell).
    QString browser = QStringLiteral("/usr/bin/chromium");        // ZORVI_BROWSER
    // Whether the browser is started in the background as the home screen
    // opens (so the first HTML printout waits for no cold start); off, it
    // starts with the first page asked for.
    bool browserWarmUp = true;                                    // ZORVI_BROWSER_WARM_UP=0

    // Size caps on what comes from outside; a reply over its cap fails.
    qint64 maxReplyBytes = 64LL * 1024 * 1024;                    // ZORVI_MAX_REPLY_BYTES: one REST body
    qint64 maxPictureBytes = 16LL * 1024 * 1024;                  // ZORVI_MAX_PICTURE_BYTES: one picture
    qint64 maxRealtimeFrameBytes = 1024LL * 1024;                 // ZORVI_MAX_REALTIME_FRAME_BYTES: one frame
    // The program's own debug categories ("zorvi.*"); QT_LOGGING_RULES still wins.
    bool debugLog = false;                                        // ZORVI_DEBUG_LOG=1

    // The settings in force; loaded on first use.
    static AppSettings &current();
    // Reloads from the file and the environment (tests change the environment).
    static void reload();

    // Absolute path of an asset: beside the executable first, then the source tree.
    static QString assetPath(const QString &relative);
    // The certificate file, resolved against the assets folder when relative.
    QString certificatePath() const;
    // Folder of the local store, created when missing.
    QString dataPath() const;
};
