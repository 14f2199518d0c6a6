#pragma once

#include <QFuture>
#include <QString>
#include <QVariantMap>
#include <memory>

// The link to a card terminal's driver, shaped like the driver's method
// channel: a method name and an argument map go in, a reply map comes back.
// The purchase helper speaks the terminal's language on top of it; a real
// device driver only has to provide this.
class CardTerminal
{
public:
    virtual ~CardTerminal() = default;

    // Calls a method of the driver. Completes on the event loop with the
    // reply map, or fails with a TerminalError. One call at a time.
    virtual QFuture<QVariantMap> invoke(const QString &method, const QVariantMap &arguments) = 0;
    // Abandons the call in progress (its future fails as Cancelled).
    virtual void abort() = 0;

    // The terminal the settings name (AppSettings::cardTerminal).
    static std::shared_ptr<CardTerminal> fromSettings();
};
