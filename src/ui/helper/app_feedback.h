#pragma once

#include "core/utils/feedback_sinks.h"

// The real feedback sinks of the main window, for code without screens:
//   MyConnectivity::setSoundSink(AppFeedback::soundSink());
//   queue.setNotice(AppFeedback::noticeSink());
// The sound sink goes through the one sound player (and its "sounds"
// switch); the notice sink through AppToast::toast over the navigator's
// window; the error sink through AppDialogs::showErrorDialog there; the
// notification sink through AppToast::notification.
class AppFeedback
{
public:
    static FeedbackSinks::SoundSink soundSink();
    static FeedbackSinks::NoticeSink noticeSink();
    static FeedbackSinks::ErrorSink errorSink();
};
