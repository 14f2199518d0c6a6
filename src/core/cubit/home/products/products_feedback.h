#pragma once

#include <QString>
#include <functional>

// The catalogue's dialogs and notices. The home screen gives the real ones;
// the default does nothing (a catalogue without screens).
class ProductsFeedback
{
public:
    virtual ~ProductsFeedback() = default;
    // The error dialog with a locale key ("thereWasAnError"). With retry it
    // has a cancel button and an OK that runs retry; without, an OK only.
    virtual void errorDialog(const QString &key, std::function<void()> retry)
    {
        Q_UNUSED(key)
        Q_UNUSED(retry)
    }
    // A short notice with a locale key ("networkError", "catalogueFromCache").
    virtual void toast(const QString &key) { Q_UNUSED(key) }
};
