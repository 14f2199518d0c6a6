/*
 * Wraps an AppButton whose look follows the login cubit. Each state change runs build, which reads
 * the loading state and both validity flags afresh, so the form never sets the look itself. Taps
 * go straight to the given callback.
 */
#include "ui/screens/auth/login/widgets/login_button.h"

#include <QVBoxLayout>

#include "core/cubit/auth/login/login_cubit.h"
#include "ui/resources/app_colors.h"
#include "ui/widgets/app_button.h"

LoginButton::LoginButton(LoginCubit *cubit, std::function<void()> onTap, QWidget *parent)
    : BuildableWidget(parent), _cubit(cubit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _button = new AppButton(AppColors::primaryColorLight(),
                            AppButtonOptions{.translation = QStringLiteral("login"),
                                             .fontSize = Length::sp(18),
                                             .height = Length::h(35),
                                             .borderRadius = BorderRadius::all(Length::r(10)),
                                             .onTap = std::move(onTap)},
                            this);
    _button->setObjectName(QStringLiteral("loginButton"));
    column->addWidget(_button);
    if (cubit)
        connect(cubit, &Cubit::stateChanged, this, &LoginButton::build);
    // The first look is set here, as no state change may have come yet.
    build();
}

void LoginButton::build()
{
    // The pointer is null when no cubit was given or once it has been destroyed; the button then
    // keeps its last look.
    if (!_cubit)
        return;
    _button->setLoading(_cubit->state() == QLatin1String("LoginLoading"));
    _button->setEnabledLook(_cubit->validEmail() && _cubit->validPass());
}
