#pragma once

#include <QString>

class QWidget;
class FloatingBar;

// The red bar that reports a refused sign-in.
class AppSnackBar
{
public:
    static constexpr int shownMs = 2000;

    // Shows the translation of `message` (a locale key, or a text shown as
    // it is) in white on red across the start third of the bottom of the
    // context's window (left in English, right in Arabic) for two seconds;
    // it can be swiped away sideways.
    static FloatingBar *showSnackBar(const QWidget *context, const QString &message = QStringLiteral("login_fail"));
};
