#pragma once

#include <QTimer>
#include <QWidget>

// Placeholder of the first screen (route "/"): the slogan, then the sign-in
// route after the splash time. The real splash screen replaces it.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int splashMs = 6150;
    explicit SplashScreen(QWidget *parent = nullptr);

private:
    QTimer _timer;
};
