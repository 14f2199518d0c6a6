/*
 * Puts the sign-in form and the picture slider side by side on the theme's card colour. The
 * constructor finds the shared LoginCubit and hands it to the form, while both halves get the same
 * session. build only sets the background, since the children are made once.
 */
#include "ui/screens/auth/login/login_screen.h"

#include <QHBoxLayout>

#include "core/cubit/auth/login/login_cubit.h"
#include "ui/helper/bloc_provider.h"
#include "ui/helper/navigator.h"
#include "ui/resources/app_theme.h"
#include "ui/screens/auth/login/image_slider.h"
#include "ui/screens/auth/login/widgets/login_field.h"

LoginScreen::LoginScreen(Session &session, QWidget *parent) : BuildableWidget(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    // Built before it joins the window: the app-wide holder is found from
    // the navigator, which lies under the same providers.
    const QWidget *context = parent ? static_cast<const QWidget *>(parent) : navigatorKey.currentContext();
    // Without a context the form gets a null cubit, which it has to cope with.
    auto *cubit = context ? BlocProvider::of<LoginCubit>(context) : nullptr;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _fields = new LoginFields(session, cubit, this, this);
    _slider = new ImagesSlider(false, std::nullopt, &session, this);
    row->addWidget(_fields, 3);
    row->addWidget(_slider, 5);
    build();
}

void LoginScreen::build()
{
    // Without this flag a child widget does not fill itself with its palette's Window colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, themeOf(this).cardColor);
    setPalette(p);
}
