#pragma once

#include <QPointer>

#include "ui/helper/rebuild.h"

class Session;
class ImagesSlider;
class LoginCubit;
class LoginFields;

// The sign-in screen (route "/LoginScreen"): the sign-in form on three
// parts of the width and the picture slider on five. The texts and flags
// live in the app-wide LoginCubit, so the fields show the last texts when
// the screen opens again in the same run.
class LoginScreen : public BuildableWidget
{
    Q_OBJECT
public:
    // Signs in to `session`, which outlives it.
    explicit LoginScreen(Session &session, QWidget *parent = nullptr);

    LoginFields *fields() const { return _fields; }
    ImagesSlider *slider() const { return _slider; }

protected:
    void build() override;

private:
    LoginFields *_fields = nullptr;
    ImagesSlider *_slider = nullptr;
};
