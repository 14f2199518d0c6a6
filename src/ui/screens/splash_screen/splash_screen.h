#pragma once

#include <QTimer>

#include "ui/helper/rebuild.h"

class AppImage;
class AppText;

// The first screen of the main window (route "/"): plays the start sound,
// restores the stored session, shows the logo and slogan for 6150 ms, then
// replaces itself with the sign-in screen on a first run (or after a
// sign-out) and with the home screen otherwise.
class SplashScreen : public BuildableWidget
{
    Q_OBJECT
public:
    static constexpr int splashMs = 6150;
    static inline const QString startSound = QStringLiteral("audio/starting.wav");

    explicit SplashScreen(QWidget *parent = nullptr);

    // The pending timer (tests read and shorten it).
    QTimer *timer() { return &_timer; }

protected:
    void build() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _navigate();
    void placeGroups();

    QTimer _timer;
    QWidget *_bottom = nullptr;
    QWidget *_centre = nullptr;
    AppImage *_partner = nullptr;
    AppImage *_product = nullptr;
    AppImage *_logo = nullptr;
    AppText *_slogan = nullptr;
};
