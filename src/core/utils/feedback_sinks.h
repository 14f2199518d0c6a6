#pragma once

#include <QString>
#include <functional>

// How code without screens (repositories, the offline queue, the cart, the
// connectivity monitor) gives the cashier feedback. It holds a sink and
// calls it; the app shell hands in the real ones (AppFeedback in
// ui/helper/app_feedback.h); without one, nothing is played or shown.
namespace FeedbackSinks {
// Plays a short asset ("audio/online.mp3") when sounds are on.
using SoundSink = std::function<void(const QString &asset)>;
// A short notice: a locale key, or a text shown as it is.
using NoticeSink = std::function<void(const QString &message)>;
// The error dialog (with its failure sound): a locale key, or a failure's text.
using ErrorSink = std::function<void(const QString &error)>;
// A desktop notification with a title and a subtitle (may be empty).
using NotificationSink = std::function<void(const QString &title, const QString &subtitle)>;
} // namespace FeedbackSinks
