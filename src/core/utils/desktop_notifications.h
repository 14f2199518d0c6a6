#pragma once

#include <QDBusConnection>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// Desktop notifications of the operating system, through the freedesktop
// notification service (org.freedesktop.Notifications) on the session bus.
// Where there is no session bus or no service answers, the service counts as
// not available and notifications are simply not shown; nothing fails.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

    // The program's one instance (created on first use, kept until the
    // application object goes).
    static DesktopNotifications &instance();

    explicit DesktopNotifications(QObject *parent = nullptr);

    // Asks the service (on the given bus, else the session bus) whether it
    // answers. Completes with whether notifications can be shown; it never
    // fails. Notifications asked for before it completes wait for it.
    QFuture<bool> initialize(const QString &appName, const QString &productName, const QString &companyName,
                             std::optional<QDBusConnection> bus = std::nullopt);
    bool isAvailable() const { return _available; }
    // Whether the service reads a body as markup; bodies are escaped then.
    bool bodyIsMarkup() const { return _bodyMarkup; }

    // Removes the notifications this program has shown so far, then shows a
    // new one with the title and the body (plain text, shown as written). Completes when the service has
    // taken it, or at once when the service is not available; never fails.
    QFuture<void> show(const QString &title, const QString &body);

    // The service's ids of the notifications shown and not yet removed.
    const QList<uint> &shownIds() const { return _shown; }

private:
    QFuture<void> send(const QString &title, const QString &body);

    std::optional<QDBusConnection> _bus;
    QString _appName;
    bool _initialized = false;
    bool _available = false;
    bool _bodyMarkup = false;
    QFuture<bool> _ready;
    QList<uint> _shown;
};
