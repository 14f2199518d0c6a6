#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "core/cubit/home/invoice/invoice_cubit_hooks.h"
#include "core/model/init/init.h"

// What a cart without screens asked its screens for, in order: sounds,
// notices, error dialogs, the no-access warning, customer notes and the
// network-error page.
struct CartRecorder : CartFeedback
{
    QStringList sounds;
    QStringList toasts;
    QStringList errors;
    int noAccessShown = 0;
    int notesShown = 0;
    int networkErrors = 0;

    void sound(const QString &asset) override { sounds << asset; }
    void toast(const QString &key) override { toasts << key; }
    void errorDialog(const QWidget *, const QString &error) override { errors << error; }
    void noAccess() override { ++noAccessShown; }
    void customerNotes() override { ++notesShown; }
    void showNetworkError(const QWidget *) override { ++networkErrors; }
};

// The cart's start-up data read from a test's own value at the moment of
// use (none while the optional is empty).
inline std::function<const Init *()> startupFrom(std::optional<Init> &init)
{
    return [&init]() -> const Init * { return init ? &*init : nullptr; };
}
inline std::function<const Init *()> startupFrom(Init &init)
{
    return [&init]() -> const Init * { return &init; };
}
