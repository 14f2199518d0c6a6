#pragma once

#include <QTimer>

#include "ui/helper/rebuild.h"

class Session;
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

    // Restores and reads `session`, which outlives it.
    explicit SplashScreen(Session &session, QWidget *parent = nullptr);

    // The pending timer (tests read and shorten it).
    QTimer *timer() { return &_timer; }
    // Where the three pictures are drawn (logo, partner logo, product logo).
    QRectF logoRect() const;
    QRectF partnerRect() const;
    QRectF productRect() const;
    // The partner logo for the current theme and language ("en" for a
    // language without one of its own).
    QString partnerLogoPath() const;

protected:
    void build() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Session &_session;
    void _navigate();
    void placeSlogan();

    QTimer _timer;
    AppText *_slogan = nullptr;
};
