#pragma once

class QWidget;
class FloatingBar;

// The red bar that reports a refused sign-in.
class AppSnackBar
{
public:
    static constexpr int shownMs = 2000;

    // Shows the translation of "login_fail" in white on red across the start
    // third of the bottom of the context's window (left in English, right in
    // Arabic) for two seconds; it can be swiped away sideways.
    static FloatingBar *showSnackBar(const QWidget *context);
};
