#pragma once

#include "ui/helper/rebuild.h"

class AppButton;
class AppImage;
class AppText;

// The page shown while the machine is offline: a picture, "networkError"
// and a "tryAgain" button. Shown as the route "/networkError" its button
// returns to the screen below; pushed as a plain page it leaves only the
// sign-in screen.
class NetworkErrorScreen : public BuildableWidget
{
    Q_OBJECT
public:
    static inline const QString picture = QStringLiteral("assets/images/No connection-bro.svg");

    explicit NetworkErrorScreen(bool shownAsRoute = false, QWidget *parent = nullptr);

    bool shownAsRoute() const { return _shownAsRoute; }
    void tryAgain();
    AppButton *button() const { return _button; }

protected:
    void build() override;

private:
    bool _shownAsRoute;
    AppImage *_image;
    AppText *_message;
    AppButton *_button;
};
